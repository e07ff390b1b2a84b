// The handheld reader's scan stream against the link's framer and classifier. The port hands the
// link the bytes up to each CR, in whatever pieces they came: the framer never holds more than
// its cap, a scan holds no CR, its trimmed text has no blank or control byte at either end, and
// the text an event gets is a tail of that trimmed scan.
#include "links/scan/ScanLineFramer.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const std::size_t chunk = std::max<std::size_t>(in.Byte(), 1);
    const char terminator = (in.Byte() & 1) ? '\n' : '\r';
    const std::string_view stream = in.Rest();
    CScanLineFramer framer;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        std::string_view piece = stream.substr(at, chunk);
        while (!piece.empty()) {
            const std::size_t end = piece.find(terminator);
            const bool ended = end != std::string_view::npos;
            auto scan =
                framer.Take(std::string(piece.substr(0, ended ? end : piece.size())), ended);
            piece.remove_prefix(ended ? end + 1 : piece.size());
            kvfuzz::Check(framer.Buffer().size() <= CScanLineFramer::kCap,
                          "the framer holds more than its cap");
            if (!scan) continue;
            kvfuzz::Check(scan->find(terminator) == std::string::npos, "a scan holds its end");
            const std::string trimmed = CScanLineFramer::Trim(*scan);
            kvfuzz::Check(trimmed.empty() || (static_cast<unsigned char>(trimmed.front()) > 32 &&
                                              static_cast<unsigned char>(trimmed.back()) > 32),
                          "a trimmed scan keeps a blank", trimmed);
            const HandheldScan h = ClassifyHandheldScan(trimmed);
            kvfuzz::Check(
                h.text.size() <= trimmed.size() &&
                    trimmed.compare(trimmed.size() - h.text.size(), h.text.size(), h.text) == 0,
                "an event's text is not the scan's tail", trimmed);
            ClassifyDetapeReply(trimmed);
        }
    }
    return 0;
}

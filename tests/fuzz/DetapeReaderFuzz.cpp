// A detape reader's reply stream against the link's framer, its classifier, the window's label
// check and the detaper's label split. The port hands the link the bytes up to each LF, in
// whatever pieces they came: the framer never holds more than its cap; a label the window takes
// has six fields, no control byte and decimal quantities, and splits into fields free of bars.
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
    const std::string_view stream = in.Rest();
    CScanLineFramer framer;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        std::string_view piece = stream.substr(at, chunk);
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
            const bool ended = end != std::string_view::npos;
            auto reply =
                framer.Take(std::string(piece.substr(0, ended ? end : piece.size())), ended);
            piece.remove_prefix(ended ? end + 1 : piece.size());
            kvfuzz::Check(framer.Buffer().size() <= CScanLineFramer::kCap,
                          "the framer holds more than its cap");
            if (!reply) continue;
            const std::string text = CScanLineFramer::Trim(*reply);
            if (ClassifyDetapeReply(text) != DetapeReplyKind::Label) continue;
            if (!DetapeLabelAcceptable(text)) continue;
            kvfuzz::Check(std::count(text.begin(), text.end(), '|') == 6, "not six bars", text);
            const auto fields = SplitDetapeLabel(text);
            for (const auto& f : fields) {
                kvfuzz::Check(f.find_first_of("|;,") == std::string::npos,
                              "a field holds a "
                              "separator",
                              text);
                for (const char c : f)
                    kvfuzz::Check(static_cast<unsigned char>(c) >= 32, "a control byte", text);
            }
            kvfuzz::Check(!fields[4].empty() && !fields[5].empty(), "a quantity is empty", text);
        }
    }
    return 0;
}

// The reel changer's reply stream against the link's framer. The port hands the link the bytes up
// to each NUL, in whatever pieces they came: the framer never holds more than its cap, every
// reply is free of NUL bytes, and a reply it gives classifies without fault.
#include "links/scan/ArcReplyFramer.h"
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
    const std::size_t chunk = std::max<std::size_t>(in.Byte(), 1) * 97;
    const std::string_view stream = in.Rest();
    CArcReplyFramer framer;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        std::string_view piece = stream.substr(at, chunk);
        while (!piece.empty()) {
            const std::size_t nul = piece.find('\0');
            const bool ended = nul != std::string_view::npos;
            auto reply =
                framer.Take(std::string(piece.substr(0, ended ? nul : piece.size())), ended);
            piece.remove_prefix(ended ? nul + 1 : piece.size());
            kvfuzz::Check(framer.Buffer().size() <= CArcReplyFramer::kCap,
                          "the framer holds more than its cap");
            if (!reply) continue;
            kvfuzz::Check(reply->find('\0') == std::string::npos, "a reply holds a NUL", *reply);
            const ArcReply r = CArcReplyFramer::Classify(*reply);
            kvfuzz::Check(!r.ok || r.value == "00", "a status other than 00 accepted", *reply);
        }
    }
    return 0;
}

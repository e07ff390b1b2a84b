// The IXE controller's answers against the link's reply accumulator. The link reads the port in
// whatever pieces the bytes arrived: cut at any chunk size, the stream must count as acknowledged
// exactly when STX ACK ETX lies within the first Limit bytes of the whole, and the accumulator
// never looks at more than Limit bytes. Input: one byte of chunk size (0 is 1), then the stream.
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "ui/manual/IXEReply.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const std::size_t chunk = std::max<std::size_t>(in.Byte(), 1);
    const std::string_view stream = in.Rest();

    CIXEReplyAccumulator reply;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const std::string_view piece = stream.substr(at, chunk);
        reply.Add(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
        kvfuzz::Check(reply.Taken() <= CIXEReplyAccumulator::Limit, "looked beyond the limit");
    }
    const std::string_view head = stream.substr(0, CIXEReplyAccumulator::Limit);
    const bool want = head.find(std::string_view("\x02\x06\x03", 3)) != std::string_view::npos;
    kvfuzz::Check(reply.AckSeen() == want, "the pieces answer otherwise than the whole stream");
    return 0;
}

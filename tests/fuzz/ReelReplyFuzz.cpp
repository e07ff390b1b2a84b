// A fixed reel-label reader's reply stream against its framer, for both readers. The port hands
// the reader the bytes up to each terminator, in whatever pieces they came: every reply holds at
// most the queue size, ends at the terminator or at that size, and the replies put together give
// back the stream less the terminators that began a read. Input: one byte of kind (odd:
// Honeywell, whose menu replies end with "."), then the stream.
#include "links/scan/ReelReplyFramer.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const std::uint8_t mode = in.Byte();
    const bool honeywell = mode & 1;
    const char terminator = honeywell && (mode & 2) ? '.' : '\n';
    std::string_view stream = in.Rest();

    CReelReplyFramer framer(honeywell);
    std::string joined;
    std::string expected;
    while (!stream.empty()) {
        // One ReadUntil: up to and including the terminator, which is dropped when it is first.
        const std::size_t end = stream.find(terminator);
        const bool found = end != std::string_view::npos;
        std::string piece(stream.substr(0, found ? end + 1 : stream.size()));
        stream.remove_prefix(piece.size());
        if (found && piece.size() == 1) piece.clear();
        expected += piece;
        auto reply = framer.Take(piece, found);
        kvfuzz::Check(framer.Buffer().size() < CReelReplyFramer::kLimit,
                      "the framer holds a whole queue");
        if (!reply) continue;
        kvfuzz::Check(reply->kind == CReelReplyFramer::Classify(reply->text, honeywell),
                      "a reply is of another kind than its text", reply->text);
        joined += reply->text;
    }
    joined += framer.Buffer();
    kvfuzz::Check(joined == expected, "the replies lose or add bytes");
    return 0;
}

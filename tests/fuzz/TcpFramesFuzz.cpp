// The TCP tester links' and the QM server's reply block: any bytes, cut into reads of any sizes,
// give blocks that keep their limits, and every frame handed out runs from one STX to the first
// ETX after it.
#include "links/tester/TcpFrames.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <string>

using tcpframe::CTcpReplyBlock;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    // The first byte sets the read sizes (1 to 64 bytes, varying), the rest is the stream.
    const unsigned seed = data[0];
    const std::string stream = kvfuzz::Text(data + 1, size - 1);
    CTcpReplyBlock block;
    size_t at = 0;
    unsigned step = seed;
    while (at < stream.size()) {
        if (block.AbandonAtLimit()) {
            kvfuzz::Check(block.ReceivedText.empty() && block.ReadEventCount == 0,
                          "an abandoned block kept bytes");
            continue;
        }
        step = step * 73 + 11;
        const size_t n = std::min(stream.size() - at, size_t(step % 64 + 1));
        const auto result = block.Take(stream.data() + at, int(n));
        at += n;
        kvfuzz::Check(block.ReadEventCount <= CTcpReplyBlock::MaxReadEvents,
                      "a block went past its read limit");
        kvfuzz::Check(block.Chunk.find('\0') == std::string::npos, "a NUL byte reached a chunk");
        if (result == CTcpReplyBlock::kTooManyReplies)
            kvfuzz::Check(block.ReceivedText.empty() && block.ReadEventCount == 0,
                          "a block of too many frames kept bytes for the next read");
        if (result != CTcpReplyBlock::kComplete) {
            for (const auto& r : block.Replies)
                kvfuzz::Check(r.empty() || result == CTcpReplyBlock::kComplete,
                              "frames left for handling after a refused block");
            continue;
        }
        for (const auto& r : block.Replies) {
            if (r.empty()) continue;
            kvfuzz::Check(r.front() == tcpframe::STX && r.back() == tcpframe::ETX,
                          "a frame without its STX and ETX", r);
            kvfuzz::Check(r.find(tcpframe::ETX) == r.size() - 1, "a frame holding two ETX", r);
        }
        AnsiString body;
        if (!block.Replies[0].empty() && tcpframe::XmlBody(block.Replies[0], body))
            kvfuzz::Check(body.find(tcpframe::ETX) == AnsiString::npos, "a body holding ETX");
        (void)tcpframe::DatalogHeader(block.Replies[0]);
        (void)tcpframe::CommandArea(block.Replies[0]);
        block.Clear();
    }
    return 0;
}

// The temperature controllers' reply reader: any bytes give one kind of reply, never a crash,
// and a reply taken as sound is exactly the frame a controller composes from what was read, so
// no reply with a wrong checksum or shape is ever taken for an answer.
#include "temperature/ShinkoFrames.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using shinko::Reply;
    const std::string bytes = kvfuzz::Text(data, size);
    for (const std::string& reply : {bytes, bytes + '\x03'}) {
        const Reply r = shinko::ReadReply(reply);
        if (r.kind == Reply::Invalid) continue;
        const std::string address(1, char(r.address + 32));
        std::string body, lead;
        switch (r.kind) {
            case Reply::Ack:
                lead = "\x06";
                body = address;
                break;
            case Reply::Answer:
                kvfuzz::Check(r.item.size() == 4 && r.data.size() == 4, "a short answer", reply);
                lead = "\x06";
                body = address + "  " + r.item + r.data;
                break;
            default:
                kvfuzz::Check(r.data.size() == 1, "a refusal without one code", reply);
                kvfuzz::Check(
                    (r.kind == Reply::Refusal) == (shinko::RefusalText(r.data)[0] != '\0'),
                    "a code of the wrong kind", reply);
                lead = "\x15";
                body = address + r.data;
        }
        kvfuzz::Check(lead + body + shinko::Checksum(body) + '\x03' == reply,
                      "a sound reply is not the frame it came from", reply);
    }
    return 0;
}

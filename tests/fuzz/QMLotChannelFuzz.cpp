// The QM host link's reading of the host's lot-channel frames: any payload is one message or
// none, known only by the code it begins with; its fields always come out in their number and
// lie inside it; a reel acknowledgement names a station of its code or none; a host-ordered lot
// is refused with 21, 22 or 23 or passes; a name taken from the host is safe as a file name; and
// escaped text holds no markup. Input: the payload (the frame without STX and ETX).
#include "platform/net/Xml.h"
#include "platform/rtl/Files.h"
#include "qmhost/QMFrames.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string payload = kvfuzz::Text(data, size);
    const qmhost::Code code = qmhost::CodeOf(payload);
    if (code != qmhost::Code::Unknown)
        kvfuzz::Check(payload.rfind(qmhost::CodeText(code), 0) == 0,
                      "a message taken for a code it does not begin with", payload);
    kvfuzz::Check(qmhost::PayloadOf("\x02" + payload + "\x03") == payload,
                  "the payload of a frame");

    for (size_t n : {3u, 4u, 6u}) {
        const auto fields = qmhost::SplitFields(payload, n);
        kvfuzz::Check(fields.size() == n, "fields not in their number");
        for (const auto& f : fields)
            kvfuzz::Check(payload.find(f) != std::string::npos, "a field not in the payload", f);
    }
    for (int limit : {2, 3, 6}) {
        const qmhost::ReelAck a = qmhost::ReadReelAck(payload, limit);
        kvfuzz::Check(a.station >= 0 && a.station <= limit, "a station beyond its code");
        kvfuzz::Check(a.acknowledged == (a.code == "00"), "an acknowledgement without 00");
        if (a.station != 0)
            kvfuzz::Check(payload.substr(0, payload.find(';')) == std::to_string(a.station),
                          "a station that is not the text before the first delimiter");
    }
    const int check = qmhost::CheckLotNewProcess(payload);
    kvfuzz::Check(check == 0 || check == 21 || check == 22 || check == 23, "an unknown lot error");
    if (check == 0) kvfuzz::Check(payload.find(';') + 1 < payload.size(), "an empty lot passed");

    const int rc = qmhost::ReadCode(payload, 99);
    if (rc != 99)
        kvfuzz::Check(payload.find_first_not_of("+-0123456789") == std::string::npos,
                      "a code read from text that is no number", payload);

    if (qmhost::IsSafeHostName(payload)) {
        try {
            rtl::SafeFileName(payload);
        } catch (const std::exception&) {
            kvfuzz::Check(false, "a host name taken that is no safe file name", payload);
        }
        kvfuzz::Check(payload.find(';') == std::string::npos, "a host name with a delimiter");
    }
    const std::string escaped = net::XmlEscape(payload);
    kvfuzz::Check(escaped.find_first_of("<>\"'\x02\x03") == std::string::npos,
                  "markup or a frame byte left in escaped text", escaped);
    return 0;
}

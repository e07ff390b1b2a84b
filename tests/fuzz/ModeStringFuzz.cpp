// Serial mode texts from settings ("9600,n,8,1", "baud=9600 parity=n ..."): a text either gives a
// line format this system can set, or is refused with a reason and the record untouched.
#include "platform/serial/ModeString.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace serial;

DCB Start()
{
    DCB d;
    d.BaudRate = 1200;
    d.Parity = SPACEPARITY;
    d.ByteSize = 7;
    d.StopBits = TWOSTOPBITS;
    return d;
}

bool Same(const DCB& a, const DCB& b)
{
    return a.BaudRate == b.BaudRate && a.Parity == b.Parity && a.ByteSize == b.ByteSize &&
           a.StopBits == b.StopBits && a.fOutX == b.fOutX && a.fInX == b.fInX &&
           a.fOutxCtsFlow == b.fOutxCtsFlow && a.fOutxDsrFlow == b.fOutxDsrFlow &&
           a.fDtrControl == b.fDtrControl && a.fRtsControl == b.fRtsControl &&
           a.fDsrSensitivity == b.fDsrSensitivity && a.fParity == b.fParity;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text = kvfuzz::Text(data, size);
    const DCB start = Start();
    DCB dcb = start;
    std::string error;
    if (serial::BuildCommDCB(text, dcb, &error)) {
        std::string why;
        kvfuzz::Check(serial::CheckLineFormat(dcb, &why), "an accepted mode cannot be set", why);
    } else {
        kvfuzz::Check(!error.empty(), "a refused mode gives no reason", text);
        kvfuzz::Check(Same(dcb, start), "a refused mode changed the record", text);
    }
    return 0;
}

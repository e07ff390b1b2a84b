// Addresses typed into the PLC I/O monitor against its address reader: whatever the text, an
// accepted address has a bit of 0 to 7, a process-image value within its 4000 bytes or a data
// block of 1 or more, and written back in its plain form it reads the same again. Input: the text.
#include "tests/fuzz/support/FuzzHome.h"
#include "ui/manual/PLCAddress.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string Plain(const plcaddress::TViewerAddress& a)
{
    const std::string bit = a.Type == 'X' ? std::to_string(a.Byte) + "." + std::to_string(a.Bit)
                                          : std::string(1, a.Type) + std::to_string(a.Byte);
    if (a.DataBlock) return "DB" + std::to_string(a.DB) + ".DB" + (a.Type == 'X' ? "X" + bit : bit);
    const char letter = a.Area == 'E' ? 'I' : a.Area == 'A' ? 'Q' : 'M';
    return std::string(1, letter) + bit;
}

bool Same(const plcaddress::TViewerAddress& x, const plcaddress::TViewerAddress& y)
{
    return x.DataBlock == y.DataBlock && x.Area == y.Area && x.DB == y.DB && x.Type == y.Type &&
           x.Byte == y.Byte && x.Bit == y.Bit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    plcaddress::TViewerAddress a;
    if (plcaddress::ParseViewerAddress(text, a)) {
        kvfuzz::Check(a.Bit >= 0 && a.Bit <= 7, "a bit above 7", text);
        kvfuzz::Check(a.Byte >= 0, "a negative byte", text);
        if (a.DataBlock)
            kvfuzz::Check(a.DB >= 1, "data block 0", text);
        else
            kvfuzz::Check(a.Byte + a.Width() <= plcaddress::kImageBytes, "outside the image", text);
        plcaddress::TViewerAddress again;
        kvfuzz::Check(plcaddress::ParseViewerAddress(Plain(a), again) && Same(a, again),
                      "the plain form reads otherwise", text);
    }
    int area = 0, byte = 0;
    if (plcaddress::ParseGroupAddress(text, area, byte))
        kvfuzz::Check(area >= 0 && area <= 3 && byte >= 0, "a bad group address", text);
    return 0;
}

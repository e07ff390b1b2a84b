// The multi-bin barcode's text (after "MBinA") and the scanned bin numbers: a code read is two
// numbers of 1 to 9998, never a fallback; a bin number is the text's own decimal value or 0.
#include "links/scan/ScanLineFramer.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const std::string text(in.Rest());
    unsigned m = 0, b = 0;
    if (ParseMultiBinCode(text, m, b)) {
        kvfuzz::Check(m >= 1 && m <= 9998 && b >= 1 && b <= 9998, "a code out of range", text);
        const std::string again = std::to_string(m) + "-" + std::to_string(b);
        kvfuzz::Check(text.find('-') != std::string::npos, "a code without its dash", text);
        unsigned m2 = 0, b2 = 0;
        kvfuzz::Check(ParseMultiBinCode(again, m2, b2) && m2 == m && b2 == b,
                      "a code that does not read back", text);
    }
    const unsigned n = ScannedBinNumber(text);
    if (n != 0)
        kvfuzz::Check(text.size() <= 9 && std::to_string(n).size() <= text.size(),
                      "a number longer than its text", text);
    return 0;
}

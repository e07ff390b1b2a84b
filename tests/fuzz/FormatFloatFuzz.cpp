// Number patterns (display and report layouts in settings): any pattern over any value gives text
// or a conversion error. Input: eight bytes of the value, then the pattern.
#include "platform/rtl/Format.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const double value = in.Double();
    try {
        (void)FormatFloat(in.Rest(), value);
    } catch (const Exception&) {
    }
    return 0;
}

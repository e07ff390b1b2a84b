// Date and time patterns (report and file-name layouts in settings): any pattern over any stored
// date-time gives text or a conversion error. Input: eight bytes of the value, then the pattern.
#include "platform/rtl/DateTime.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const TDateTime value = in.Double();
    try {
        (void)FormatDateTime(in.Rest(), value);
    } catch (const Exception&) {
    }
    return 0;
}

// Timer words of DB50 as the soft PLC delivers them (big-endian S7 words) against the S5TIME
// decoding: a word with a digit above 9 is refused and leaves the stored count and time base as
// they were; an accepted word gives a count of at most 999 and one of the four time bases, and
// written back it is the same word without its two unused top bits. Input: the block's bytes.
#include "plc/PLCDataExchange.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at + 1 < size; at += 2) {
        const std::uint16_t word = std::uint16_t(data[at] << 8 | data[at + 1]);
        unsigned count = 10;  // the stored timer
        std::uint16_t base = 0x1000;
        if (!IPLCDataExchange::DecodeS5Time(word, count, base)) {
            kvfuzz::Check(count == 10 && base == 0x1000, "a refused word changed the timer", bytes);
            bool digitAbove9 = false;
            for (int shift = 0; shift < 12; shift += 4) digitAbove9 |= ((word >> shift) & 0xF) > 9;
            kvfuzz::Check(digitAbove9, "a decimal word refused", bytes);
            continue;
        }
        kvfuzz::Check(count <= 999, "a count above 999", bytes);
        kvfuzz::Check(base == 0 || base == 0x1000 || base == 0x2000 || base == 0x3000,
                      "a time base outside the four", bytes);
        kvfuzz::Check(IPLCDataExchange::MakeS5Time(count, base) == (word & 0x3FFF),
                      "the word does not write back", bytes);
        static const unsigned ms[] = {10, 100, 1000, 10000};
        kvfuzz::Check(IPLCDataExchange::S5TimeToMilliseconds(word) == count * ms[base >> 12],
                      "the time differs from count times base", bytes);
    }
    return 0;
}

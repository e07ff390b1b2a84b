#pragma once
#include "plc/PLCDataBlock.h"

#include <cstdint>
#include <vector>

// The write-back of stored counters at a program's start. The soft PLC runs on while the program
// is down (killed, or closed while the machine ran), so the live block can hold a newer count than
// the stored copy; only a counter the block holds lower (the soft PLC restarted and emptied it)
// takes the stored value back.
namespace plcraise {

struct TStoredCounter {
    int Address = 0;  // S7 byte address
    std::uint32_t Value = 0;
    bool Double = true;  // a double word, else a word (the value's low 16 bits)
};

// `block` holds the live counts as just read. Each counter it holds lower than the stored value
// is set in the image and written, only its own words (neighbours in one write), so every other
// word stays the soft PLC's; a counter it holds as high or higher is left as it is. False when a
// write failed or a counter lies outside the block (the others are still written).
bool RaiseCounters(CPLCDataBlock& block, const std::vector<TStoredCounter>& counters);

}  // namespace plcraise

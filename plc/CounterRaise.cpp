/*
 * Compares each stored counter with the live block and gathers those to be raised into runs of
 * adjoining bytes, which the local flush writes out.
 */
#include "plc/CounterRaise.h"

#include "core/Exception.h"

namespace plcraise {

bool RaiseCounters(CPLCDataBlock& block, const std::vector<TStoredCounter>& counters)
{
    bool ok = true;
    int runStart = -1, runEnd = -1;  // the pending write, S7 bytes [runStart, runEnd)
    auto flush = [&] {
        if (runStart >= 0 && !block.WriteRange(runStart, runEnd - runStart)) ok = false;
        runStart = runEnd = -1;
    };
    for (const TStoredCounter& c : counters) {
        const int bytes = c.Double ? 4 : 2;
        try {
            const std::uint32_t live = c.Double ? block.GetDataDword(c.Address)
                                                : std::uint32_t(block.GetDataWord(c.Address));
            // A word counter is compared by its low 16 bits only: a stored 65537 counts as 1.
            const std::uint32_t stored = c.Double ? c.Value : std::uint32_t(std::uint16_t(c.Value));
            if (live >= stored) {
                flush();
                continue;
            }
            if (c.Double)
                block.SetDataDword(c.Address, stored);
            else
                block.SetDataWord(c.Address, std::uint16_t(stored));
        } catch (const EException&) {
            flush();
            ok = false;  // outside the block as read
            continue;
        }
        // Doubles at 20 and 24 go out as one write of bytes 20 to 27; a counter at 30 starts
        // another. Neighbours join only when listed in ascending order.
        if (runStart >= 0 && c.Address != runEnd) flush();
        if (runStart < 0) runStart = c.Address;
        runEnd = c.Address + bytes;
    }
    flush();
    return ok;
}

}  // namespace plcraise

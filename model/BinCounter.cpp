/*
 * Turns a restarting counter into a running total, adding unsigned so that overflow wraps.
 */
#include "model/BinCounter.h"

int CBinCounter::GetTotal() const
{
    return static_cast<int>(static_cast<std::uint32_t>(CounterAccumulated) + CounterCurrent);
}

bool CBinCounter::ApplyCounter(std::uint32_t value)
{
    if (frozen_) return false;
    if (value < CounterCurrent) {
        // With 100 accumulated and 40 current, a value of 3 leaves 140 and 3, total 143.
        CounterAccumulated = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(CounterAccumulated) + CounterCurrent);
    }
    CounterCurrent = value;
    return true;
}

void CBinCounter::ClearCounters()
{
    CounterAccumulated = 0;
    CounterCurrent = 0;
}

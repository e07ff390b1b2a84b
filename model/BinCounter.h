#pragma once
#include <cstdint>

// The counts every counted bin of the model keeps, and the one rule by which the soft PLC's
// counter becomes a running total. The soft PLC restarts a bin's counter when it clears the bin
// or restarts itself; the bin remembers what it had counted before in CounterAccumulated, so the
// total survives any number of restarts.
//
// Every counted bin class derives from this (through CCountedBin) and saves itself when
// ApplyCounter answers true.
class CBinCounter {
public:
    // Units counted before the soft PLC last restarted this bin's counter.
    std::int32_t CounterAccumulated = 0;
    // The soft PLC's present counter for this bin.
    std::uint32_t CounterCurrent = 0;

    // CounterAccumulated + CounterCurrent, wrapping at 32 bits.
    int GetTotal() const;

    // While frozen (between a lot clear and the next machine reference) counter and retest
    // updates are ignored, so the soft PLC's own reset of its counters adds nothing to the
    // cleared bins. Held in memory only.
    bool IsFrozen() const { return frozen_; }
    void SetFrozen(bool frozen) { frozen_ = frozen; }

protected:
    // The counter rule. Frozen: nothing changes and the answer is false (nothing to save).
    // Otherwise a value below CounterCurrent (unsigned) means the soft PLC restarted the counter,
    // so CounterCurrent is first added to CounterAccumulated; then CounterCurrent takes the value
    // and the answer is true, also when the value did not change.
    bool ApplyCounter(std::uint32_t value);
    // Both counts back to 0 (a bin's clear); the frozen flag stays.
    void ClearCounters();

private:
    bool frozen_ = false;
};

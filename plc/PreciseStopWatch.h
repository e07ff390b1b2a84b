#pragma once
#include <cstdint>

// Elapsed time on the monotonic counter of rtl::CurrentClock() (nanosecond counts), reported in
// units of 1/Resolution second: milliseconds by default. One owner uses a watch from one thread.
class CPreciseStopWatch {
public:
    // Thrown when the counter cannot be read. The monotonic clock always can; the type stays for
    // the callers that guard against it.
    class EPreciseStopWatch_NotSupported {};

    CPreciseStopWatch();

    // Takes the start count and sets Running; starting a running watch restarts the interval.
    void Start();
    // Stops the watch and clears both counts.
    void Reset();
    // (end - start) x Resolution / Frequency, low 32 bits: the end is now while running, else the
    // stop count (0 after a reset, so a watch not running reports 0).
    std::uint32_t GetElapsed() const;

    bool Running;
    std::int64_t Frequency;
    std::int64_t StartCount;
    std::int64_t StopCount;
    // Units per second of GetElapsed; the owner may set it (1000000 gives microseconds).
    std::int32_t Resolution;

private:
    static std::int64_t QueryCounter();
};

#include "plc/PreciseStopWatch.h"

#include "platform/rtl/Clock.h"

#include <chrono>

namespace {
constexpr std::int64_t CountsPerSecond = 1'000'000'000;  // the counter counts nanoseconds
}

CPreciseStopWatch::CPreciseStopWatch()
    : Running(false), Frequency(0), StartCount(0), StopCount(0), Resolution(1000)
{
    Reset();
    Frequency = CountsPerSecond;
}

std::int64_t CPreciseStopWatch::QueryCounter()
{
    const auto since = rtl::CurrentClock().Monotonic().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

void CPreciseStopWatch::Start()
{
    StartCount = QueryCounter();
    Running = true;
}

void CPreciseStopWatch::Reset()
{
    StartCount = 0;
    StopCount = 0;
    Running = false;
}

std::uint32_t CPreciseStopWatch::GetElapsed() const
{
    const std::int64_t end = Running ? QueryCounter() : StopCount;
    if (Frequency == 0) throw EPreciseStopWatch_NotSupported();
    // Nanosecond counts times a microsecond resolution leave 64 bits after three hours; the
    // product is taken in 128 bits so only the documented 32-bit wrap remains.
    const __int128 scaled = __int128(end - StartCount) * Resolution / Frequency;
    return std::uint32_t(static_cast<std::uint64_t>(scaled));
}

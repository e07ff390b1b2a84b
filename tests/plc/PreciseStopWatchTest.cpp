/*
 * Drives CPreciseStopWatch on a fake clock that the tests move by hand, so elapsed times can be
 * compared exactly. GetElapsed counts in units of 1/Resolution second: the initial 1000 gives
 * milliseconds, 1000000 gives microseconds.
 */
#include "plc/PreciseStopWatch.h"

#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(PreciseStopWatch, ReportsZeroUntilStarted)
{
    rtl::ScopedFakeClock clock;
    CPreciseStopWatch w;
    EXPECT_FALSE(w.Running);
    EXPECT_EQ(w.Resolution, 1000);
    clock.Advance(5s);
    EXPECT_EQ(w.GetElapsed(), 0u);
}

TEST(PreciseStopWatch, MillisecondsWhileRunningAndRestartOnStart)
{
    rtl::ScopedFakeClock clock;
    CPreciseStopWatch w;
    w.Start();
    clock.Advance(1500ms);
    EXPECT_EQ(w.GetElapsed(), 1500u);
    // Starting again without a Reset takes a new origin, so the next reading is 250 and not 1750.
    w.Start();
    clock.Advance(250ms);
    EXPECT_EQ(w.GetElapsed(), 250u);
}

TEST(PreciseStopWatch, ResetStopsARunningWatch)
{
    rtl::ScopedFakeClock clock;
    CPreciseStopWatch w;
    w.Start();
    clock.Advance(2s);
    w.Reset();
    EXPECT_FALSE(w.Running);
    clock.Advance(2s);
    EXPECT_EQ(w.GetElapsed(), 0u);
}

TEST(PreciseStopWatch, MicrosecondsWrapAtThirtyTwoBits)
{
    rtl::ScopedFakeClock clock;
    CPreciseStopWatch w;
    w.Resolution = 1000000;
    w.Start();
    clock.Advance(1234567us);
    EXPECT_EQ(w.GetElapsed(), 1234567u);
    clock.Advance(72min);
    // 72 minutes are 4320000000 us; the sum 4321234567 exceeds 2^32 (4294967296), so the 32-bit
    // result is 26267271.
    const std::uint64_t us = 1234567ull + 72ull * 60 * 1000000;
    EXPECT_EQ(w.GetElapsed(), std::uint32_t(us));
    EXPECT_LT(std::uint64_t(w.GetElapsed()), us);  // wrapped
    clock.Advance(10h);  // far past what a 64-bit product of nanoseconds would hold
    EXPECT_EQ(w.GetElapsed(), std::uint32_t(us + 10ull * 3600 * 1000000));
}

}  // namespace

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

TEST(FakeClock, AdvanceMovesWallAndMonotonicTime)
{
    rtl::FakeClock clock(EncodeDate(2026, 12, 18) + EncodeTime(23, 59, 59, 500));
    const rtl::MonoTime start = clock.Monotonic();
    clock.Advance(700ms);
    EXPECT_EQ(clock.Monotonic() - start, 700ms);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", clock.Now()), "2026-12-19 00:00:00.200");
    // A wall clock change leaves monotonic time alone.
    clock.SetNow(EncodeDate(2026, 1, 1));
    EXPECT_EQ(clock.Monotonic() - start, 700ms);
    EXPECT_EQ(clock.Now(), EncodeDate(2026, 1, 1));
    // A million small steps do not drift.
    for (int i = 0; i < 1000000; ++i) clock.Advance(1ms);
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", clock.Now()), "00:16:40.000");
}

TEST(FakeClock, SleeperWakesOnlyWhenTimePassesItsDeadline)
{
    rtl::FakeClock clock;
    const rtl::MonoTime deadline = clock.Monotonic() + 100ms;
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        clock.SleepUntil(deadline);
        woke = true;
    });
    ASSERT_TRUE(clock.WaitForSleepers(1));
    clock.Advance(99ms);
    // Still waiting: it counts as a sleeper and has not returned.
    EXPECT_TRUE(clock.WaitForSleepers(1));
    EXPECT_FALSE(woke);
    clock.Advance(1ms);
    sleeper.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(clock.Sleepers(), 0u);
    // A deadline already reached returns at once.
    clock.SleepUntil(deadline);
}

TEST(FakeClock, DrivesAPeriodicLoopStepByStep)
{
    rtl::FakeClock clock;
    std::atomic<int> passes{0};
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        rtl::MonoTime next = clock.Monotonic();
        while (!stop) {
            next += 60ms;
            clock.SleepUntil(next);
            ++passes;
        }
    });
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(clock.WaitForSleepers(1));
        clock.Advance(60ms);
        while (passes < i) std::this_thread::yield();
    }
    // One long step releases the loop once per deadline it passed, without drift.
    ASSERT_TRUE(clock.WaitForSleepers(1));
    clock.Advance(180ms);
    while (passes < 6) std::this_thread::yield();
    // Stopped while it sleeps: the next pass is its last.
    ASSERT_TRUE(clock.WaitForSleepers(1));
    stop = true;
    clock.Advance(60ms);
    loop.join();
    EXPECT_EQ(passes, 7);
}

TEST(Clock, ScopedFakeClockIsInstalledAndRestored)
{
    rtl::Clock* before = &rtl::CurrentClock();
    {
        rtl::ScopedFakeClock clock(EncodeDate(2026, 12, 18) + EncodeTime(13, 7, 9, 0));
        EXPECT_EQ(&rtl::CurrentClock(), &clock);
        EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss", Now()), "2026/12/18 13:07:09");
        EXPECT_EQ(Date(), EncodeDate(2026, 12, 18));
        EXPECT_DOUBLE_EQ(Time(), EncodeTime(13, 7, 9, 0));
        clock.Advance(11h);
        EXPECT_EQ(Date(), EncodeDate(2026, 12, 19));
    }
    EXPECT_EQ(&rtl::CurrentClock(), before);
}

TEST(SystemClock, SleepsToAnAbsoluteDeadline)
{
    rtl::SystemClock& clock = rtl::SystemClock::Instance();
    const rtl::MonoTime deadline = clock.Monotonic() + 20ms;
    clock.SleepUntil(deadline);
    EXPECT_GE(clock.Monotonic(), deadline);
    clock.SleepUntil(deadline - 1s);  // in the past: returns at once
    // Wall time is local time and moves.
    EXPECT_GT(clock.Now(), EncodeDate(2020, 1, 1));
}

/*
 * Checks the timer's expiry and elapsed time against a fake clock, so no test really waits. The
 * clock is set up before each WatchDog, which takes its start time from it when built or
 * restarted.
 */
#include "sequence/WatchDog.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A day count at hh:nn:ss.cc of 2026-01-01.
TDateTime At(int h, int m, int s, int cs)
{
    // A day has 8640000 hundredths of a second, so 08:00 adds 2880000 / 8640000, a third of a day.
    return 46023.0 + (((h * 60 + m) * 60 + s) * 100 + cs) / 8640000.0;
}

}  // namespace

TEST(WatchDog, ZeroLimitExpiresAtOnce)
{
    rtl::ScopedFakeClock clock(At(8, 0, 0, 0));
    WatchDog dog(0);
    EXPECT_TRUE(dog.Expired());
}

// The limit counts tenths of a second: 5 is 500 ms, not reached at 490 and reached at exactly 500.
TEST(WatchDog, HalfSecondLimit)
{
    rtl::ScopedFakeClock clock(At(8, 0, 0, 0));
    WatchDog dog(5);
    clock.Advance(490ms);
    EXPECT_FALSE(dog.Expired());
    clock.Advance(10ms);
    EXPECT_TRUE(dog.Expired());
    clock.Advance(10s);
    EXPECT_TRUE(dog.Expired());
}

// Intervals by their start and check times of day, the check set as the wall clock.
TEST(WatchDog, ElapsedAcrossBoundaries)
{
    struct Case {
        TDateTime start, check;
        int ms;
    } cases[] = {
        {At(12, 0, 10, 99), At(12, 0, 11, 1), 20},
        {At(23, 59, 59, 50), At(0, 0, 0, 20) + 1, 700},
        {At(10, 30, 0, 0), At(11, 15, 0, 0), 2700000},
        {At(23, 0, 0, 0), At(1, 30, 0, 0) + 1, 9000000},
        {At(10, 30, 0, 0), At(10, 29, 59, 99) + 1, 86399990},
    };
    for (const Case& c : cases) {
        rtl::ScopedFakeClock clock(c.start);
        // 1000000 tenths are 100000 s, longer than the 86400 s of a day, so no case expires.
        WatchDog dog(1000000);
        clock.SetNow(c.check);
        EXPECT_FALSE(dog.Expired());
        EXPECT_EQ(dog.ElapsedMilliseconds(), c.ms);
        // Tenths are cut off, not rounded up: 20 ms gives 0.
        EXPECT_EQ(dog.ElapsedTenths(), c.ms / 100);
    }
}

TEST(WatchDog, RestartWaitsAnew)
{
    rtl::ScopedFakeClock clock(At(23, 59, 59, 0));
    WatchDog dog(5);
    clock.Advance(3s);  // across midnight
    EXPECT_TRUE(dog.Expired());
    dog.Restart();
    EXPECT_FALSE(dog.Expired());
    clock.Advance(400ms);
    EXPECT_FALSE(dog.Expired());
    clock.Advance(100ms);
    EXPECT_TRUE(dog.Expired());
}

/*
 * Checks the date helpers against exact expected values, mostly through tables whose rows each sit
 * on a boundary. Dates are day counts with the time as a fraction, so half a day is 0.5 and a
 * second is 1/86400. A fake clock is set just where the result depends on today.
 */
#include "core/DateUtils.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

namespace {

using velmarke::EndOfDay;
using velmarke::FormatDuration;
using velmarke::HoursDiffer;
using velmarke::IsDayOrMoreLater;
using velmarke::IsNullDateTime;
using velmarke::SecondsBetween;
using velmarke::StartOfDay;

struct DurationCase {
    unsigned seconds;
    const char* text;
};

TEST(DateUtils, FormatDuration)
{
    // Days, hours and minutes drop out when zero, but seconds stay: 3600 gives "1h 0s", and 86461
    // skips its hours as "1d 1m 1s".
    const DurationCase cases[] = {
        {90061, "1d 1h 1m 1s"},
        {3600, "1h 0s"},
        {59, "59s"},
        {0, "0s"},
        {86400, "1d 0s"},
        {60, "1m 0s"},
        {3725, "1h 2m 5s"},
        {86461, "1d 1m 1s"},
        {4294967295u, "49710d 6h 28m 15s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDuration(c.seconds, "d", "h", "m", "s"), c.text) << c.seconds;
    }
    // Unit texts go by position, so the one hour takes the second text, " min".
    EXPECT_EQ(FormatDuration(3725, " hr", " min", " sec", " s"), "1 min 2 sec 5 s");
}

TEST(DateUtils, DayBounds)
{
    const TDateTime day = EncodeDate(2026, 3, 14);
    const TDateTime noon = day + 0.5;
    EXPECT_EQ(StartOfDay(noon), day);
    // The fraction is 86399/86400, the start of the day's last second, so 23:59:59.500 already
    // lies beyond it.
    EXPECT_EQ(EndOfDay(noon), day + 0.999988425925926);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", EndOfDay(noon)), "2026-03-14 23:59:59.000");
    EXPECT_GT(day + EncodeTime(23, 59, 59, 500), EndOfDay(day));

    rtl::ScopedFakeClock clock(EncodeDate(2026, 5, 1) + EncodeTime(7, 0, 0, 0));
    // A value whose whole part is zero counts as no date, even with a time, and today's date is
    // used.
    for (TDateTime noDate : {0.0, 0.75}) {
        EXPECT_EQ(StartOfDay(noDate), EncodeDate(2026, 5, 1)) << noDate;
        EXPECT_EQ(EndOfDay(noDate), EncodeDate(2026, 5, 1) + 0.999988425925926) << noDate;
    }
}

struct PairCase {
    TDateTime a, b;
    int seconds;
    bool dayOrMore, hoursDiffer;
};

TEST(DateUtils, TwoMoments)
{
    const TDateTime d = EncodeDate(2026, 3, 14);
    const TDateTime t = d + EncodeTime(10, 59, 0, 0);
    // Part seconds are cut toward zero, so 1.5 s gives 1 or -1, and 23:59:59.999 is still short of
    // a day. HoursDiffer compares the hour on the clock: 10:59 to 11:00 differs after 60 s, while
    // 10:59 to 10:01 next day does not after 82920 s.
    const PairCase cases[] = {
        {t + 1.5 / 86400, t, 1, false, false},
        {t, t + 1.5 / 86400, -1, false, false},
        {t + 1.0, t, 86400, true, false},
        {d + 1 + EncodeTime(10, 59, 0, 0), t, 86400, true, false},
        {t + EncodeTime(23, 59, 59, 0), t, 86399, false, false},
        {t + EncodeTime(23, 59, 59, 999), t, 86399, false, false},
        {d + 1 + EncodeTime(10, 1, 0, 0), t, 82920, false, false},
        {d + EncodeTime(11, 0, 0, 0), t, 60, false, true},
        {t, t + 2.0, -172800, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.a) + " / " +
                     FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.b));
        EXPECT_EQ(SecondsBetween(c.a, c.b), c.seconds);
        EXPECT_EQ(IsDayOrMoreLater(c.a, c.b), c.dayOrMore);
        EXPECT_EQ(HoursDiffer(c.a, c.b), c.hoursDiffer);
    }
    // A billion days exceeds an int in seconds, so the result stops at the int limits.
    EXPECT_EQ(SecondsBetween(1e9, 0), 2147483647);
    EXPECT_EQ(SecondsBetween(0, 1e9), -2147483647 - 1);
}

TEST(DateUtils, NullDateTime)
{
    EXPECT_TRUE(IsNullDateTime(0.0));
    EXPECT_TRUE(IsNullDateTime(0.75));
    EXPECT_TRUE(IsNullDateTime(-0.25));
    EXPECT_FALSE(IsNullDateTime(1.0));
    EXPECT_FALSE(IsNullDateTime(EncodeDate(2026, 3, 14)));
}

}  // namespace

/*
 * Checks how timer settings travel between the registry, the members of CPLCTimersDB and
 * CPLCUserTimers, and the words of DB10 and DB50. Constructing a block loads its settings and
 * exchanges them with the soft PLC, so a test prepares the registry, the words and the faults
 * first and constructs the block afterwards; a second block stands for a later start. User timers
 * are changed by copying the current page with PageOf, editing the copy and handing it to
 * ApplyPage. The last test decodes S5 time words without any soft PLC.
 */
#include "plc/PLCTimersDB.h"
#include "plc/PLCUserTimers.h"

#include "tests/plc/ParamBlockFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr const char* TimersKey = "\\Software\\Velmarke\\Kavron\\PLC\\Timers";
constexpr const char* UserTimersKey = "\\Software\\Velmarke\\Kavron\\PLC\\UserTimers";

using Timers = ParamBlockFixture;

// The page as the block holds it now.
CPLCUserTimers::TPage PageOf(const CPLCUserTimers& timers)
{
    // Starting from the current values means that a test which edits one field applies a page that
    // differs in that field alone.
    CPLCUserTimers::TPage page;
    page.Activated = timers.Activated;
    page.SetLimitPasswordLevel = timers.SetLimitPasswordLevel;
    page.TimerSet = timers.TimerSet;
    page.TimeBase = timers.TimeBase;
    page.TimerLabel = timers.TimerLabel;
    return page;
}

TEST_F(Timers, SealingTimeGoesOutInTensOfMillisecondsAndAtMost999)
{
    struct Case {
        uint32_t ms;
        long word;
    };
    // The time is divided by 10, rounded down, capped at 999 and written as decimal digits: 85 ms
    // gives 8, 150 ms gives 15 and so 0x0015, and 12000 ms gives 1200, which is capped to 0x0999.
    const Case cases[] = {{85, 0x0008},  {80, 0x0008},   {9, 0x0000},
                          {150, 0x0015}, {9990, 0x0999}, {12000, 0x0999}};
    CPLCTimersDB timers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        Set("DB10.DBW36", 0x1111);
        EXPECT_TRUE(timers.SetSealingTime(c.ms));
        EXPECT_EQ(Get("DB10.DBW38"), c.word);
        EXPECT_EQ(Get("DB10.DBW36"), 0x1111) << "the rest of DB10 goes back as read";
        EXPECT_EQ(timers.SealingTime, c.ms);
        // The member and the registry keep the milliseconds as given, neither rounded nor capped:
        // 12000 stays 12000.
        EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, TimersKey, "SealingTime"), int(c.ms));
    }
}

TEST_F(Timers, FirstStartStoresTheSoftPlcsSealingTime)
{
    Set("DB10.DBW38", 0x0015);  // 15 x 10 ms
    {
        CPLCTimersDB timers;
        EXPECT_EQ(timers.SealingTime, 150u);
        EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, TimersKey, "SealingTime"), 150);
    }
    // Later starts send the stored value, whatever the soft PLC had.
    PutInt(HKEY_LOCAL_MACHINE, TimersKey, "SealingTime", 250);
    Set("DB10.DBW38", 0x1003);
    CPLCTimersDB timers;
    EXPECT_EQ(timers.SealingTime, 250u);
    // 250 ms are 25 x 10 ms; the whole word is replaced, so the base digit 1 of the former 0x1003
    // goes too.
    EXPECT_EQ(Get("DB10.DBW38"), 0x0025);
}

TEST_F(Timers, AnUnreadableDB10KeepsTheInitialSealingTimeAndIsNotWritten)
{
    Sim("FAULT DB10 UNREADABLE");
    {
        CPLCTimersDB timers;
        EXPECT_EQ(timers.SealingTime, 80u);
        EXPECT_TRUE(timers.SetSealingTime(120)) << "the registry is saved all the same";
        // DB10 could not be read, so it is not written, and the word stays 0.
        EXPECT_EQ(Get("DB10.DBW38"), 0);
    }
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, TimersKey, "SealingTime"), 120);
    EXPECT_EQ(dialogs_.count(), 0u) << "the sealing time reports nothing";
}

TEST_F(Timers, UserTimersGoOutAsS5Time)
{
    struct Case {
        int count;
        uint16_t base;
        long word;
    };
    // The word is the base combined with the count in decimal digits, capped at 999: 1500 with
    // base 4096 (0x1000) gives 0x0999 | 0x1000 = 0x1999.
    const Case cases[] = {{10, 0, 0x0010},     {999, 0, 0x0999},  {1500, 4096, 0x1999},
                          {250, 4096, 0x1250}, {5, 8192, 0x2005}, {42, 12288, 0x3042},
                          {0, 12288, 0x3000}};
    PutInt(HKEY_LOCAL_MACHINE, UserTimersKey, "Activated", 1);
    CPLCUserTimers timers;
    ASSERT_TRUE(timers.Activated);
    CPLCUserTimers::TPage page = PageOf(timers);
    int n = 1;
    for (const Case& c : cases) {
        // The page's timers count from 1 and the words from 0: timer n lies at DBW 2 x (n - 1), so
        // timer 20 lies at DBW38.
        page.TimeBase[size_t(n)] = c.base;
        page.TimerSet[size_t(n++)] = c.count;
    }
    page.TimerSet[20] = 7;
    EXPECT_TRUE(timers.ApplyPage(page));
    n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(Get("DB50.DBW" + std::to_string(2 * (n - 1))), c.word);
        EXPECT_EQ(timers.GetTimerSet(n++), c.count) << "the member keeps the count";
    }
    EXPECT_EQ(Get("DB50.DBW38"), 0x0007);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(Timers, FirstStartLaysOutTheUserTimersAndSendsTheirDefaults)
{
    CPLCUserTimers timers;
    EXPECT_FALSE(timers.Activated);
    // The value names count from 1, but the default texts count from 0.
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, UserTimersKey, "TimerLabel1"), "Timer Label0");
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, UserTimersKey, "TimerLabel20"), "Timer Label19");
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, UserTimersKey, "TimerSet20"), 10);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, UserTimersKey, "TimeBase1"), 0);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, UserTimersKey, "SetLimitPasswordLevel"), 9);
    // The defaults, count 10 with base 0, are sent at the start even though the block is not
    // Activated.
    for (int n = 0; n < 20; ++n) EXPECT_EQ(Get("DB50.DBW" + std::to_string(2 * n)), 0x0010);
}

TEST_F(Timers, WhileOffASetTimerWaitsForTheNextStart)
{
    CPLCUserTimers first;
    CPLCUserTimers::TPage page = PageOf(first);
    page.TimerSet[3] = 55;
    EXPECT_TRUE(first.ApplyPage(page));
    // ApplyPage answers true and keeps the 55, but the word still holds the default from the
    // start.
    EXPECT_EQ(Get("DB50.DBW4"), 0x0010);
    EXPECT_EQ(first.GetTimerSet(3), 55);
    CPLCUserTimers second;
    EXPECT_EQ(Get("DB50.DBW4"), 0x0055);
}

// A stored base that is none of the four is refused: the timer keeps the 10 ms default and its
// count goes out as it is, not mixed with stray bits.
TEST_F(Timers, AStoredTimeBaseOutsideTheFourIsRefused)
{
    {
        // A first start lays out the whole group, so that the values stored below replace entries
        // in a complete set.
        CPLCUserTimers first;
    }
    struct Case {
        int stored;
        uint16_t kept;
    };
    // 0x13000 has 0x3000 in its low 16 bits, so the stored integer has to be checked at full
    // width; cut to 16 bits first, it would pass for a valid base.
    const Case cases[] = {{0, 0},     {4096, 4096}, {8192, 8192}, {12288, 12288},
                          {1, 0},     {4095, 0},    {16384, 0},   {0x1001, 0},
                          {-4096, 0}, {0x13000, 0}, {0x7FFF, 0}};
    for (size_t i = 0; i < std::size(cases); ++i)
        PutInt(HKEY_LOCAL_MACHINE, UserTimersKey, "TimeBase" + std::to_string(i + 1),
               cases[i].stored);
    PutInt(HKEY_LOCAL_MACHINE, UserTimersKey, "Activated", 1);
    CPLCUserTimers timers;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].stored);
        EXPECT_EQ(timers.TimeBase[i + 1], cases[i].kept);
        // The default count 10 is 0x0010, so a kept base of 4096 gives 0x1010 and a refused one
        // gives plain 0x0010.
        EXPECT_EQ(Get("DB50.DBW" + std::to_string(2 * i)), 0x0010 | cases[i].kept);
    }
}

TEST_F(Timers, AMissingIntegerStopsTheLoadAndTheBlockGoesBackAsRead)
{
    {
        CPLCUserTimers first;
    }
    for (int n = 1; n <= 20; ++n)
        PutInt(HKEY_LOCAL_MACHINE, UserTimersKey, "TimeBase" + std::to_string(n), 4096);
    PutInt(HKEY_LOCAL_MACHINE, UserTimersKey, "TimerSet1", 77);
    // The bases are loaded in order and before the counts, so without TimeBase7 the bases 1 to 6
    // are taken, while bases 7 to 20 and the stored count 77 are not.
    OnKey(HKEY_LOCAL_MACHINE, UserTimersKey,
          [](TRegistry& r) { return r.DeleteValue("TimeBase7"); });
    for (int n = 0; n < 20; ++n) Set("DB50.DBW" + std::to_string(2 * n), 0x0123);
    CPLCUserTimers timers;
    EXPECT_EQ(timers.TimeBase[6], 4096);
    EXPECT_EQ(timers.TimeBase[7], 0);
    EXPECT_EQ(timers.TimeBase[20], 0);
    EXPECT_EQ(timers.TimerSet[1], 10) << "the values after the missing one keep their defaults";
    // After the incomplete load the words keep 0x0123; neither the defaults nor the half-loaded
    // values reach them.
    for (int n = 0; n < 20; ++n) EXPECT_EQ(Get("DB50.DBW" + std::to_string(2 * n)), 0x0123);
}

TEST_F(Timers, AnUnreadableDB50IsReportedAndNotWrittenOver)
{
    Set("DB50.DBW0", 0x0321);
    Sim("FAULT DB50 UNREADABLE");
    PutInt(HKEY_LOCAL_MACHINE, UserTimersKey, "Activated", 1);
    CPLCUserTimers timers;
    // The constructor itself shows the box, as its read of DB50 fails.
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Unable to read DB50. Size must be > 20!");
    EXPECT_EQ(dialogs_.last().caption, "CPLCUserTimers - ReadCounter");
    EXPECT_EQ(Get("DB50.DBW0"), 0x0321);

    // Once it reads again, a changed page goes out.
    Sim("FAULT CLEAR");
    CPLCUserTimers::TPage page = PageOf(timers);
    page.TimerSet[1] = 30;
    EXPECT_TRUE(timers.ApplyPage(page));
    EXPECT_EQ(Get("DB50.DBW0"), 0x0030);
    // Timer 2 was not changed, yet its default arrives as well: ApplyPage sends the whole page,
    // which makes up for the start that wrote nothing.
    EXPECT_EQ(Get("DB50.DBW2"), 0x0010);
}

TEST_F(Timers, AFailedWriteIsReported)
{
    PutInt(HKEY_LOCAL_MACHINE, UserTimersKey, "Activated", 1);
    CPLCUserTimers timers;
    // Set only after the constructor has made its own transfer, so the single box counted below
    // comes from ApplyPage.
    Sim("FAULT DB50 UNWRITABLE");
    CPLCUserTimers::TPage page = PageOf(timers);
    page.TimerSet[2] = 12;
    EXPECT_FALSE(timers.ApplyPage(page));
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Unable to write user timers DB50!!");
    EXPECT_EQ(dialogs_.last().caption, "CPLCUserTimers - WriteCounter");
}

}  // namespace

TEST(S5TimeWords, DecodeTakesDecimalDigitsOnly)
{
    struct Case {
        uint16_t word;
        bool ok;
        unsigned count;
        uint16_t base;
    };
    // The base is the word's 0x3000 bits and the two bits above are ignored, so 0xC250 gives count
    // 250 with base 0. A digit above 9 in any of the three count places, as in 0x001A, makes the
    // decoding fail.
    const Case cases[] = {{0x3999, true, 999, 0x3000}, {0x1005, true, 5, 0x1000},
                          {0x0010, true, 10, 0x0000},  {0xC250, true, 250, 0x0000},
                          {0x001A, false, 7, 0x2000},  {0x2A00, false, 7, 0x2000},
                          {0x0F99, false, 7, 0x2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // These values differ from the result of each good case, so a failed decoding that touched
        // its outputs would show.
        unsigned count = 7;  // the stored timer
        uint16_t base = 0x2000;
        EXPECT_EQ(IPLCDataExchange::DecodeS5Time(c.word, count, base), c.ok);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(base, c.base);
    }
}

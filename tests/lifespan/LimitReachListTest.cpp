// The limit-reach list: latched warnings and alarms by counter key, kept in the registry across a
// restart.
#include "lifespan/LimitReachList.h"

#include "tests/plc/ParamBlockFixture.h"

#include <gtest/gtest.h>

namespace {

// Each counter owns three values below this key, a PercentReach flag, a LimitReach flag and a
// DisplayColor name, each ending in the counter's number. The tests read them by name, so renaming
// one in the list breaks them and orphans the marks already stored.
constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\LifeSpanLimitReach";

class LimitReach : public ParamBlockFixture {};

TEST_F(LimitReach, AFreshListIsGreenAndClearInCatalogueOrder)
{
    CLimitReachList list;
    ASSERT_EQ(list.Entries().size(), 62u);
    EXPECT_EQ(list.Entries()[0].ControlName, "meditTestProbeLabel1");
    EXPECT_EQ(list.Entries()[11].ControlName, "meditSorterChuteLabel4");
    // The other counters sit at index 11 + n: number 17 at 28, and number 50 at 61, the last of
    // the 62.
    EXPECT_EQ(list.Entries()[28].ControlName, "meditOtherLifeSpanCounterLabel17");
    EXPECT_EQ(list.Entries()[61].ControlName, "meditOtherLifeSpanCounterLabel50");
    for (const auto& e : list.Entries()) {
        EXPECT_EQ(e.ColourName, "clGreen");
        EXPECT_FALSE(e.PercentReached || e.LimitReached);
    }
    EXPECT_FALSE(list.AnyLifespanLimitReached());
}

TEST_F(LimitReach, MarksLatchByExactKeyAndOnlyTheLimitBlocks)
{
    CLimitReachList list;
    int refreshed = 0;
    list.Refresh = [&] { ++refreshed; };
    list.MarkPercentReached("meditTestProbeLabel3", "clYellow");
    EXPECT_FALSE(list.AnyLifespanLimitReached()) << "a warning blocks nothing";
    list.MarkLimitReached("meditSorterChuteLabel2", "clRed");
    EXPECT_TRUE(list.IsLimitReached("meditSorterChuteLabel2"));
    // The two flags are independent: a limit mark does not set the warning flag as well.
    EXPECT_FALSE(list.IsPercentReached("meditSorterChuteLabel2"));
    EXPECT_EQ(list.GetLimitReachColour("meditSorterChuteLabel2"), "clRed");
    EXPECT_EQ(list.GetLimitReachColour("meditTestProbeLabel3"), "clYellow");
    EXPECT_TRUE(list.AnyLifespanLimitReached());
    EXPECT_FALSE(list.IsLimitReached("MEDITSORTERCHUTELABEL2"));
    // No save call comes between the marks and these reads, so a mark reaches the registry at
    // once.
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "LifeSpanSorterChuteLimitReach2"), 1);
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, Key, "LifeSpanSorterChuteDisplayColor2"), "clRed");
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "LifeSpanTestProbePercentReach3"), 1);

    ClearRegistry();
    list.MarkPercentReached("txtTestProbe1", "clYellow");  // no such key
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, Key, "LifeSpanTestProbePercentReach1"));
    // Three refreshes are the two marks above and the unknown key's; the queries in between add
    // none.
    EXPECT_EQ(refreshed, 3) << "the slots are refreshed for an unknown key too";

    list.Clear("meditSorterChuteLabel2");
    EXPECT_FALSE(list.AnyLifespanLimitReached());
    EXPECT_EQ(list.GetLimitReachColour("meditSorterChuteLabel2"), "clGreen");
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "LifeSpanSorterChuteLimitReach2"), 0);
}

TEST_F(LimitReach, TheStateSurvivesARestart)
{
    {
        CLimitReachList first;
        EXPECT_TRUE(first.LoadLimitReachFlags());
        // 62 counters times three values make 186: the load itself writes the defaults, green and
        // 0, where nothing is stored yet.
        EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, Key).size(), 186u);
        EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, Key, "LifeSpanOtherDisplayColor50"), "clGreen");
        EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "LifeSpanTestProbePercentReach1"), 0);
        first.MarkLimitReached("meditOtherLifeSpanCounterLabel50", "clRed");
    }
    PutInt(HKEY_LOCAL_MACHINE, Key, "LifeSpanTestProbeLimitReach4", 5);  // set by hand
    // The first list is gone by now, so whatever this one knows came from the registry.
    CLimitReachList next;
    EXPECT_TRUE(next.LoadLimitReachFlags());
    EXPECT_TRUE(next.IsLimitReached("meditOtherLifeSpanCounterLabel50"));
    EXPECT_EQ(next.GetLimitReachColour("meditOtherLifeSpanCounterLabel50"), "clRed");
    // The stored 5 counts as reached, so the load must not compare the flag with 1.
    EXPECT_TRUE(next.IsLimitReached("meditTestProbeLabel4"));
    EXPECT_TRUE(next.AnyLifespanLimitReached());
}

TEST_F(LimitReach, ALoadStopsAtAValueOfTheWrongType)
{
    // The text sits between two good flags. The load goes in catalogue order, so probe 1 is taken
    // before the failure at probe 2 and probe 3 is never reached.
    PutStr(HKEY_LOCAL_MACHINE, Key, "LifeSpanTestProbeLimitReach2", "x");
    PutInt(HKEY_LOCAL_MACHINE, Key, "LifeSpanTestProbeLimitReach1", 1);
    PutInt(HKEY_LOCAL_MACHINE, Key, "LifeSpanTestProbeLimitReach3", 1);
    CLimitReachList list;
    EXPECT_FALSE(list.LoadLimitReachFlags());
    EXPECT_TRUE(list.IsLimitReached("meditTestProbeLabel1"));
    EXPECT_FALSE(list.IsLimitReached("meditTestProbeLabel3")) << "after the failure: untouched";
    // The defaults of the counters behind the failure are not written either.
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, Key, "LifeSpanOtherDisplayColor1"));
}

}  // namespace

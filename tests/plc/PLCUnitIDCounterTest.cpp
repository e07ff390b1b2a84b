#include "plc/PLCUnitIDCounter.h"

#include "tests/plc/ParamBlockFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\PLCUnitIDCounter";

const char* const CounterValues[] = {"UnitIDSideACounterDB201", "UnitIDSideACounterDB211",
                                     "UnitIDSideACounterDB221", "UnitIDSideBCounterDB201",
                                     "UnitIDSideBCounterDB211", "UnitIDSideBCounterDB221"};
const char* const CounterAddresses[] = {"DB201.DBD164", "DB211.DBD164", "DB221.DBD164",
                                        "DB201.DBD168", "DB211.DBD168", "DB221.DBD168"};

class PLCUnitIDCounter : public ParamBlockFixture {
protected:
    // A machine whose counters were saved: value i + 1 for counter i, side A of DB211 5000.
    void SaveCounters(bool activated)
    {
        OnKey(HKEY_LOCAL_MACHINE, Key, [&](TRegistry& reg) {
            reg.WriteBool("Activated", activated);
            for (int i = 0; i < 6; ++i) reg.WriteInteger(CounterValues[i], i == 1 ? 5000 : i + 1);
        });
    }
    int Saved(int i) { return Int(HKEY_LOCAL_MACHINE, Key, CounterValues[i]); }
};

TEST_F(PLCUnitIDCounter, FirstStartCreatesTheKeyAndWritesNothingToThePlc)
{
    for (int i = 0; i < 6; ++i) Set(CounterAddresses[i], 100 + i);
    const auto before = S7Bytes(211);
    CPLCUnitIDCounter counter;
    const auto names = ValueNames(HKEY_LOCAL_MACHINE, Key);
    EXPECT_EQ(names, (std::vector<std::string>{"Activated", CounterValues[0], CounterValues[1],
                                               CounterValues[2], CounterValues[3], CounterValues[4],
                                               CounterValues[5]}));
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "Activated"), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Saved(i), 0) << CounterValues[i];
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Get(CounterAddresses[i]), 100 + i);
    EXPECT_EQ(S7Bytes(211), before);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(PLCUnitIDCounter, WhenActivatedTheStartRestoresTheSavedCounters)
{
    SaveCounters(true);
    Set("DB211.DBW0", 0x1234);
    Set("DB211.DBD172", 77);
    CPLCUnitIDCounter counter;
    EXPECT_EQ(Get("DB211.DBD164"), 5000);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Get(CounterAddresses[i]), i == 1 ? 5000 : i + 1);
    EXPECT_EQ(Get("DB211.DBW0"), 0x1234) << "only the counters are the PC's to write";
    EXPECT_EQ(Get("DB211.DBD172"), 77);
    EXPECT_EQ(counter.GetSideACounterDB211(), 5000);
    EXPECT_EQ(counter.GetSideBCounterDB221(), 6);
    EXPECT_EQ(dialogs_.count(), 0u);
}

// The soft PLC ran on while the program was down (killed, or closed while the machine ran): a
// counter it holds as high as the saved one or higher is its newer count and stays, or the IDs
// handed out since would be handed out again; one it holds lower (it restarted) is raised.
TEST_F(PLCUnitIDCounter, TheStartRaisesOnlyTheCountersTheSoftPlcHoldsLower)
{
    SaveCounters(true);  // saved: 1, 5000, 3, 4, 5, 6
    const struct {
        const char* address;
        long live, expected;
    } cases[] = {
        {"DB201.DBD164", 127, 127},    // counted on past the saved 1
        {"DB211.DBD164", 4999, 5000},  // lower: the saved count goes back
        {"DB221.DBD164", 3, 3},        // equal: left as it is
        {"DB201.DBD168", 0, 4},        // emptied by a restart of the soft PLC
        {"DB211.DBD168", 100, 100},
        {"DB221.DBD168", 0x10000, 0x10000},  // high word only: compared as a whole
    };
    for (const auto& c : cases) Set(c.address, c.live);
    Set("DB201.DBD172", 77);
    CPLCUnitIDCounter counter;
    for (const auto& c : cases) EXPECT_EQ(Get(c.address), c.expected) << c.address;
    EXPECT_EQ(Get("DB201.DBD172"), 77);
    EXPECT_EQ(counter.GetSideACounterDB201(), 127);
    EXPECT_EQ(counter.GetSideACounterDB211(), 5000);
    EXPECT_EQ(dialogs_.count(), 0u);
}

// The close saves what the soft PLC counted since the last stop, without a box; a soft PLC that
// is gone by then leaves the saved counters as they are.
TEST_F(PLCUnitIDCounter, TheCloseSavesTheLiveCountersQuietly)
{
    SaveCounters(true);
    {
        CPLCUnitIDCounter counter;
        Set("DB201.DBD164", 100);
        Set("DB221.DBD168", 260);
        EXPECT_TRUE(counter.SaveAtClose());
    }
    EXPECT_EQ(Saved(0), 100);
    EXPECT_EQ(Saved(5), 260);
    EXPECT_EQ(Saved(1), 5000);
    {
        CPLCUnitIDCounter counter;
        Set("DB201.DBD164", 150);
        Sim("FAULT DB211 UNREADABLE");
        EXPECT_FALSE(counter.SaveAtClose());
    }
    EXPECT_EQ(Saved(0), 100) << "a close that could not read saves nothing";
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(PLCUnitIDCounter, NotActivatedTheStartLeavesThePlcAndTheGettersShowZero)
{
    SaveCounters(false);
    Set("DB221.DBD168", 42);
    CPLCUnitIDCounter counter;
    EXPECT_EQ(Get("DB221.DBD168"), 42);
    ASSERT_TRUE(counter.RefreshCounters());
    EXPECT_EQ(counter.GetSideBCounterDB221(), 0);
    EXPECT_EQ(Saved(5), 42) << "the refresh still saves what it read";
}

TEST_F(PLCUnitIDCounter, ARefreshSavesWhatThePlcCounts)
{
    SaveCounters(true);
    CPLCUnitIDCounter counter;
    Set("DB201.DBD164", 123456);
    Set("DB221.DBD168", 0xFFFFFFFB);  // -5: the counters are signed
    ASSERT_TRUE(counter.RefreshCounters());
    EXPECT_EQ(Saved(0), 123456);
    EXPECT_EQ(Saved(5), -5);
    EXPECT_EQ(counter.GetSideACounterDB201(), 123456);
    EXPECT_EQ(counter.GetSideBCounterDB221(), -5);
}

TEST_F(PLCUnitIDCounter, SetActivatedSavesOnlyAChange)
{
    SaveCounters(true);
    CPLCUnitIDCounter counter;
    OnKey(HKEY_LOCAL_MACHINE, Key, [](TRegistry& reg) { reg.DeleteValue("Activated"); });
    counter.SetActivated(true);
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, Key, "Activated"));
    counter.SetActivated(false);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "Activated"), 0);
    EXPECT_EQ(counter.GetSideACounterDB211(), 0);
}

TEST_F(PLCUnitIDCounter, ABlockThatCannotBeReadIsReportedTwiceAtStart)
{
    Sim("FAULT DB211 UNREADABLE");
    CPLCUnitIDCounter counter;
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Unable to read DB211. Size must > 188 Double Word!");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "PLC Unit ID Counter - Read");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Unable to read UnitID Counter DB211 !!");
    EXPECT_EQ(dialogs_.boxes()[1].caption, "UnitID Counter - ReadCounter");
}

// The soft PLC restarted (its counters from zero) and refused the restore: its small count must
// not be saved over the counts the registry kept, and the restore follows once it can be written.
TEST_F(PLCUnitIDCounter, AFailedRestoreKeepsTheSavedCountsUntilItSucceeds)
{
    SaveCounters(true);
    Sim("FAULT DB211 UNWRITABLE");
    CPLCUnitIDCounter counter;
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Unable to write UnitID Counter DB211!!");
    EXPECT_EQ(dialogs_.last().caption, "Unit ID Counter - WriteCounter");
    EXPECT_EQ(Get("DB201.DBD164"), 1) << "the blocks before the failure were restored";
    EXPECT_EQ(Get("DB221.DBD164"), 0) << "the write stops at the first failure";

    Set("DB211.DBD164", 7);
    Set("DB201.DBD164", 9);
    ASSERT_TRUE(counter.RefreshCounters());
    EXPECT_EQ(Saved(1), 5000);
    EXPECT_EQ(Saved(2), 3) << "DB221's restore is retried quietly, and succeeds";
    EXPECT_EQ(Get("DB221.DBD164"), 3);
    EXPECT_EQ(Saved(0), 9) << "a restored block counts on as usual";
    EXPECT_EQ(counter.GetSideACounterDB211(), 5000);
    EXPECT_EQ(dialogs_.count(), 1u);

    Sim("FAULT CLEAR");
    ASSERT_TRUE(counter.RefreshCounters());
    EXPECT_EQ(Get("DB211.DBD164"), 5000);
    EXPECT_EQ(Saved(1), 5000);
    Set("DB211.DBD164", 5001);
    ASSERT_TRUE(counter.RefreshCounters());
    EXPECT_EQ(Saved(1), 5001);
}

}  // namespace

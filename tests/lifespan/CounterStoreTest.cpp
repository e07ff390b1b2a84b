// The lifespan counter store against the soft PLC in this process: the DB18 layout, the getters'
// re-read rule, the predicates, the settings group and the writes that keep what the soft PLC
// counts meanwhile.
#include "lifespan/CounterLifeSpan.h"

#include "tests/plc/ParamBlockFixture.h"
#include "tests/support/PrimaryOnly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\LifeSpanCounter";

class CounterStore : public ParamBlockFixture {
protected:
    // The address is a byte offset in DB18, so neighbouring counters are 4 apart. Where long has
    // 32 bits, a value above 2147483647 passes through as a negative number, and GetD's cast to
    // uint32_t turns it back.
    void SetD(int address, uint32_t v) { Set("DB18.DBD" + std::to_string(address), long(v)); }
    uint32_t GetD(int address) { return uint32_t(Get("DB18.DBD" + std::to_string(address))); }
    // Counts the soft PLC makes as soon as the store's next call to DB18 has returned.
    void CountAfterNextCall(std::function<void()> count)
    {
        // The hook is kept in the fixture because it must outlive this function; it is removed
        // with the fixture or when another one replaces it.
        hook_ = std::make_unique<plc32::test::ScopedCallHook>(
            [count, done = false](plc32::test::Call, char, int db) mutable {
                // Calls to other blocks do not use up the one shot. The flag is set before count()
                // runs, so a call to DB18 made by the counting itself cannot start it a second
                // time.
                if (done || db != 18) return;
                done = true;
                count();
            });
    }
    std::unique_ptr<plc32::test::ScopedCallHook> hook_;
};

TEST_F(CounterStore, EachCounterIsItsOwnDoubleWordOfDb18)
{
    KV_PRIMARY_ONLY("the primary's 50 other counters up to DBD1448");
    struct Case {
        TLifespanKind kind;
        int n;
        int current;
        int accumulated;
    };
    // The rows are the ends of each address run. Probes start at 0 and chutes at 32, with their
    // accumulated counters 48 bytes further on. Others 1 to 12 start at 96 and 144. From 13 on the
    // runs are 192 + 4 * (n - 13) and 1300 + 4 * (n - 13), so counter 50 is at 340 and 1448.
    const Case cases[] = {
        {TLifespanKind::TestProbe, 1, 0, 48},    {TLifespanKind::TestProbe, 8, 28, 76},
        {TLifespanKind::SorterChute, 1, 32, 80}, {TLifespanKind::SorterChute, 4, 44, 92},
        {TLifespanKind::Other, 1, 96, 144},      {TLifespanKind::Other, 12, 140, 188},
        {TLifespanKind::Other, 13, 192, 1300},   {TLifespanKind::Other, 50, 340, 1448},
    };
    for (const Case& c : cases) {
        // Each value contains its own address, so a counter read from the wrong double word shows
        // up as a wrong number: DBD340 holds 1340 and DBD1448 holds 6448.
        SetD(c.current, 1000 + uint32_t(c.current));
        SetD(c.accumulated, 5000 + uint32_t(c.accumulated));
    }
    // Written byte by byte, high byte first, to pin the byte order separately from SetD. It must
    // come after the loop, which also fills DBD80, and is why the check of accumulated counters
    // below leaves out address 80.
    Set("DB18.DBB80", 0);  // 00 01 86 A0 in S7 order is 100000
    Set("DB18.DBB81", 1);
    Set("DB18.DBB82", 0x86);
    Set("DB18.DBB83", 0xA0);
    CCounterLifeSpan store;
    store.Activated = true;
    ASSERT_TRUE(store.ReadCounters());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(CCounterLifeSpan::CurrentAddress(c.kind, c.n), c.current);
        EXPECT_EQ(store.GetCounter(c.kind, c.n), 1000u + uint32_t(c.current));
        if (c.accumulated != 80) {
            EXPECT_EQ(store.GetAccumulated(c.kind, c.n), 5000u + uint32_t(c.accumulated));
        }
    }
    // This index runs through the probes first and then the chutes, so 9 is chute 1, at DBD80.
    EXPECT_EQ(store.GetActualCounter(9), 100000u) << "chute A1's accumulated counter";
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(CounterStore, NotActivatedAnswersZeroAndTouchesNothing)
{
    // Probe 3 and other counter 1 hold nonzero counts, so the zeros below come from the store not
    // being activated, and a reset that went through would change the block.
    SetD(8, 77);
    SetD(96, 99);
    CCounterLifeSpan store;
    store.TestProbeCounterLimit[2] = 1;
    const auto before = S7Bytes(18);
    EXPECT_EQ(store.GetTestProbeCounter(3), 0u);
    // The repeated call is deliberate: in an activated store, asking for the same number twice is
    // what triggers a new read.
    EXPECT_EQ(store.GetTestProbeCounter(3), 0u);
    EXPECT_FALSE(store.IsTestProbeLimitReached(3));
    EXPECT_FALSE(store.IsTestProbePercentReached(3, 99));
    store.SetTestProbeCounter(3, 0);
    store.SetOtherCounter(1, 0);
    EXPECT_EQ(S7Bytes(18), before);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(CounterStore, AGetterReadsAgainOnlyWhenAskedForItsOwnNumberTwice)
{
    CCounterLifeSpan store;
    store.Activated = true;
    SetD(8, 10);
    ASSERT_TRUE(store.ReadCounters());
    EXPECT_EQ(store.GetTestProbeCounter(3), 10u) << "the first call answers from the image";
    SetD(8, 11);
    // Each getter remembers the number it was last asked for, so the chute getter's 3 does not
    // count as a repeat of the probe getter's 3. Had it read DB18, the image would already hold 11
    // and the check of probe 3 two lines on would fail.
    EXPECT_EQ(store.GetSorterChuteCounter(3), 0u) << "another getter, its own number";
    EXPECT_EQ(store.GetTestProbeCounter(4), 0u);
    EXPECT_EQ(store.GetTestProbeCounter(3), 10u) << "3 after 4 reads nothing";
    EXPECT_EQ(store.GetTestProbeCounter(3), 11u) << "3 twice reads DB18";
}

TEST_F(CounterStore, LimitAndPercentPredicates)
{
    struct Case {
        uint32_t limit;
        uint32_t counter;
        unsigned percent;
        bool over;
        bool overPercent;
    };
    // A limit of 0 means no limit. Both tests are strict: 1000 of 1000 is not over, and at 99
    // percent 990 is not over but 991 is. The product needs more than 32 bits: 50000000 * 99 is
    // 4950000000, which would wrap to 655032704 and report 49500000 as over. A limit of 4294967295
    // can never be exceeded by a 32-bit counter.
    const Case cases[] = {
        {0, 4294967295u, 99, false, false},
        {1000, 1000, 99, false, true},
        {1000, 1001, 99, true, true},
        {1000, 990, 99, false, false},
        {1000, 991, 99, false, true},
        {1, 1, 99, false, true},
        {1, 0, 99, false, false},
        {50000000, 49500000, 99, false, false},
        {50000000, 49500001, 99, false, true},
        {4294967294u, 4294967295u, 99, true, true},
        {4294967295u, 4294967295u, 100, false, false},
    };
    CCounterLifeSpan store;
    store.Activated = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " " + std::to_string(c.counter));
        SetD(CCounterLifeSpan::OtherAddress(20), c.counter);
        // The predicates compare with the counters last read, so the new count has to be fetched
        // before they are asked.
        ASSERT_TRUE(store.ReadCounters());
        store.OtherLifeSpanCounterLimit[19] = c.limit;
        EXPECT_EQ(store.IsOtherLimitReached(20), c.over);
        EXPECT_EQ(store.IsOtherPercentReached(20, c.percent), c.overPercent);
    }
}

TEST_F(CounterStore, LimitsTakeTheFullUnsignedRangeAndNothingElse)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    };
    // Spaces around the number are accepted, spaces inside it are not. 4294967295 is the largest
    // value taken; one more is refused, not wrapped or clipped.
    const Case cases[] = {
        {"0", true, 0},       {"1", true, 1},           {"4294967295", true, 4294967295u},
        {"  12  ", true, 12}, {"4294967296", false, 7}, {"99999999999", false, 7},
        {"", false, 7},       {"   ", false, 7},        {"-1", false, 7},
        {"12a", false, 7},    {"1 2", false, 7},
    };
    for (const Case& c : cases) {
        // The 7 is a marker: text that is refused must leave the caller's value untouched.
        uint32_t v = 7;
        EXPECT_EQ(CCounterLifeSpan::ParseLimit(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    CCounterLifeSpan store;
    store.Activated = true;
    store.TestProbeCounterLimit[0] = 4294967295u;
    store.SorterChuteCounterLimit[1] = 500;
    store.SorterChuteCounterLimit[2] = 700;
    ASSERT_TRUE(store.SaveSettings());
    // The registry value has 32 bits and Int reads it as signed, so 4294967295 shows as -1.
    // Loading must turn it back to unsigned, or the largest limit would not survive a save.
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterLimit1"), -1);
    // Constructing a store loads the settings group, so this second store sees what the first one
    // saved, Activated included.
    CCounterLifeSpan loaded;
    EXPECT_TRUE(loaded.Activated);
    EXPECT_EQ(loaded.TestProbeCounterLimit[0], 4294967295u);
    EXPECT_EQ(loaded.SorterChuteCounterLimit[1], 500u);
    EXPECT_EQ(loaded.SorterChuteCounterLimit[2], 700u);
}

TEST_F(CounterStore, AnEmptyKeyIsCreatedValueByValueInItsOrder)
{
    KV_PRIMARY_ONLY("the primary's group of 190 values");
    CCounterLifeSpan store;
    // Construction alone creates the group. The four switches and levels come first, then the
    // numbered values: 4 + 36 for probes and chutes + 150 for the others makes 190.
    std::vector<std::string> expected = {"Activated", "SetLimitPasswordLevel",
                                         "ResetErrorPasswordLevel", "ResetCounterPasswordLevel"};
    const auto add = [&](const char* stem, int count) {
        for (int n = 1; n <= count; ++n) expected.push_back(stem + std::to_string(n));
    };
    add("TestProbeCounterLimit", 8);
    add("SorterChuteCounterLimit", 4);
    add("TestProbeCounterSave", 8);
    add("SorterChuteCounterSave", 4);
    add("ActualCounterSave", 12);
    add("OtherLifeSpanCounterLimit", 50);
    add("OtherCounterSave", 50);
    add("ActualOtherCounterSave", 50);
    // The whole list is compared, so a missing, extra or moved value fails.
    EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, Key), expected);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "Activated"), 0);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "SetLimitPasswordLevel"), 9);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ResetErrorPasswordLevel"), 0);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ResetCounterPasswordLevel"), 8);
    // Starts at 4 because the first four values have their own defaults, checked above; the limits
    // and saved counts all begin at 0.
    for (size_t i = 4; i < expected.size(); ++i)
        EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, expected[i]), 0) << expected[i];
}

TEST_F(CounterStore, ANotActivatedGroupGivesNoLimitsAndRestoresNothing)
{
    PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 0);
    PutInt(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterLimit1", 500);
    PutInt(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterSave1", 400);
    CCounterLifeSpan store;
    EXPECT_EQ(store.TestProbeCounterLimit[0], 0u);
    // The saved 400 stays out of DB18: without activation the constructor restores nothing, and it
    // does not overwrite the stored limit with its own zero either.
    EXPECT_EQ(GetD(0), 0u);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterLimit1"), 500) << "left as it is";
}

TEST_F(CounterStore, ALoadStopsAtAValueOfTheWrongType)
{
    PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 1);
    for (int n = 1; n <= 8; ++n)
        PutInt(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterLimit" + std::to_string(n), 10 * n);
    // Replaces the number 50 just written with a string. Values are loaded in order, so limits 1
    // to 4 are kept, 5 and 6 stay 0 although 6 holds a good 60, and the saved counts, which come
    // after the limits, are not reached.
    PutStr(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterLimit5", "x");
    PutInt(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterSave1", 400);
    CCounterLifeSpan store;
    EXPECT_TRUE(store.Activated);
    EXPECT_EQ(store.TestProbeCounterLimit[3], 40u);
    EXPECT_EQ(store.TestProbeCounterLimit[4], 0u);
    EXPECT_EQ(store.TestProbeCounterLimit[5], 0u);
    EXPECT_EQ(GetD(0), 0u) << "no saved counter restored";
}

// The restore lifts a counter only where DB18 holds less than the saved copy: counts the soft PLC
// made while the program was down are kept, and so are counts it makes during the restore.
TEST_F(CounterStore, TheRestoreKeepsHigherCountsOfTheSoftPlc)
{
    KV_PRIMARY_ONLY("the primary's other counter 50");
    PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 1);
    PutInt(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterSave1", 400);
    PutInt(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterSave2", 400);
    // Stored as -2, this is 4294967294 when read as unsigned. The restore has to compare unsigned:
    // as a signed number it would be below the 0 in DB18 and never be put back.
    PutInt(HKEY_LOCAL_MACHINE, Key, "ActualOtherCounterSave50", -2);  // 4294967294
    SetD(0, 100);    // a soft PLC restarted lower: the copy goes back
    SetD(4, 900);    // counted on while the program was down: kept
    SetD(1000, 55);  // bytes the program does not interpret
    CCounterLifeSpan store;
    EXPECT_EQ(GetD(0), 400u);
    EXPECT_EQ(GetD(4), 900u);
    EXPECT_EQ(GetD(1448), 4294967294u);
    EXPECT_EQ(GetD(1000), 55u);
    EXPECT_EQ(store.GetTestProbeCounter(1), 400u);
    EXPECT_EQ(store.GetTestProbeCounter(2), 900u);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(CounterStore, ARestoreKeepsACountMadeBetweenItsReadAndItsWrite)
{
    PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 1);
    PutInt(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterSave1", 400);
    // The constructor already restores once and brings DB18 to 400. The test then sets the block
    // back to 0 and runs a second restore through Activate(), with the hook installed only for
    // that one.
    CCounterLifeSpan store;
    ASSERT_EQ(GetD(0), 400u);
    SetD(0, 0);  // the soft PLC restarted
    store.Activated = false;
    // The first call to DB18 of the restore of probe 1 is its read; the unit counted after it.
    int calls = 0;
    plc32::test::ScopedCallHook hook([&](plc32::test::Call call, char, int db) {
        if (db != 18 || call != plc32::test::Call::Read) return;
        if (++calls == 1) Sim("BUMP DB18.DBD0 3");
    });
    EXPECT_TRUE(store.Activate());
    // The restore reads 0 and then 3 units are counted. Writing a plain 400 would lose them;
    // adding the missing 400 to what DB18 holds by then gives 403.
    EXPECT_EQ(GetD(0), 403u) << "the saved copy plus the three counted during the restore";
}

// A reset writes its one double word: a count the soft PLC makes on another counter between the
// store's read and its write stays in DB18 (a write of the whole block read before loses it).
TEST_F(CounterStore, AResetKeepsCountsMadeBetweenItsReadAndItsWrite)
{
    CCounterLifeSpan store;
    store.Activated = true;
    SetD(8, 500);
    SetD(12, 20);
    SetD(1300, 7);
    // Armed after the starting values are set, directly before the reset, so that the reset's own
    // first call to DB18 sets off the counting. One bump hits the neighbouring double word, the
    // other the distant accumulated run.
    CountAfterNextCall([&] {
        Sim("BUMP DB18.DBD12 5");
        Sim("BUMP DB18.DBD1300 1");
    });
    store.SetTestProbeCounter(3, 0);
    EXPECT_EQ(GetD(8), 0u);
    EXPECT_EQ(GetD(12), 25u) << "probe 4 counted during the reset of probe 3";
    EXPECT_EQ(GetD(1300), 8u);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(CounterStore, AnUnreachableSoftPlcShowsTheSizeBoxThenTheReadBox)
{
    KV_PRIMARY_ONLY("the primary's DB18 size box");
    // The fault must be in place before the store is built, because the constructor is what reads
    // DB18 and shows both boxes.
    ASSERT_EQ(plc_.Execute("FAULT DB18 UNREADABLE"), "OK");
    PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 1);
    PutInt(HKEY_LOCAL_MACHINE, Key, "SetLimitPasswordLevel", 7);
    PutInt(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterSave1", 400);
    CCounterLifeSpan store;
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Counter Life Span - Read",
                                                    "Lifespan Counter - ReadCounter"}));
    EXPECT_EQ(dialogs_.boxes()[0].text, "Unable to read DB18. Size must > 1448 Double Word!");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Unable to read LifeSpan Counter DB18!!");
    // The settings come from the registry and hold even though DB18 could not be read.
    EXPECT_TRUE(store.Activated);
    EXPECT_EQ(store.SetLimitPasswordLevel, 7);
    ASSERT_EQ(plc_.Execute("FAULT DB18 CLEAR"), "OK");
}

// A DB18 shorter than the counters need is a failed read: the counters past its end keep what
// the last good read gave, and the save that follows every display refresh leaves their saved
// copies as they are instead of writing zeros over them.
TEST_F(CounterStore, AShortBlockIsAFailedReadAndTheSaveKeepsTheSavedCounts)
{
    KV_PRIMARY_ONLY("the primary's other counter 50 at DBD1448");
    PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 1);
    PutInt(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterSave1", 400);
    PutInt(HKEY_LOCAL_MACHINE, Key, "OtherCounterSave1", 300);
    PutInt(HKEY_LOCAL_MACHINE, Key, "ActualOtherCounterSave50", 900);
    CCounterLifeSpan store;
    ASSERT_EQ(GetD(96), 300u);
    ASSERT_EQ(dialogs_.count(), 0u);
    // DB18 now holds 405 while the store's image still has 400; the difference shows below whether
    // a read was taken over.
    Sim("BUMP DB18.DBD0 5");

    // 48 words: the current and accumulated counters of the probes and chutes, no other counter.
    ASSERT_EQ(plc_.Execute("FAULT DB18 SHORT 48"), "OK");
    // 48 words are 96 bytes, DBD0 to DBD92, so the first other counter at DBD96 is already
    // outside. The read fails as a whole, even for the counters that did arrive.
    EXPECT_FALSE(store.ReadCounters());
    EXPECT_EQ(Captions(), std::vector<std::string>{"Lifespan Counter - ReadCounter"});
    EXPECT_EQ(dialogs_.boxes()[0].text, "Unable to read LifeSpan Counter DB18!!");
    EXPECT_EQ(store.GetOtherCounter(1), 300u) << "the image is the last good read";
    EXPECT_EQ(store.GetActualOtherCounter(50), 900u);
    // Probe 1 lies inside the short block, yet its 405 is not taken: a failed read changes nothing
    // in the image, so old and new counts are not mixed.
    EXPECT_EQ(store.GetTestProbeCounter(1), 400u);
    // The save succeeds although the block is still short; it keeps the saved counts at their last
    // good values.
    EXPECT_TRUE(store.SaveSettings());
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterSave1"), 400);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "OtherCounterSave1"), 300);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ActualOtherCounterSave50"), 900);

    // The whole block again: the next save takes every counter as the soft PLC holds it.
    ASSERT_EQ(plc_.Execute("FAULT DB18 CLEAR"), "OK");
    // No ReadCounters() comes before this, so the 405 saved for probe 1 shows that SaveSettings()
    // reads DB18 itself.
    EXPECT_TRUE(store.SaveSettings());
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterSave1"), 405);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "OtherCounterSave1"), 300);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ActualOtherCounterSave50"), 900);
    // Still the one box from ReadCounters(): the save made while the block was short reported
    // nothing of its own.
    EXPECT_EQ(dialogs_.count(), 1u);
}

}  // namespace

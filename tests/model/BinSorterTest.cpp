/*
 * Checks a sorter's bins, program bins and settings in two places at once: the objects in memory
 * and the values stored in the registry. The fixture empties the sorter's key before each test,
 * and building a CBinSorter then loads the bins and writes the defaults that are absent. Several
 * tests plant a value behind the sorter's back: if it survives a call, that call wrote nothing
 * there. Stored values are compared as text, "dword:" or "sz:" before the content, and "" for a
 * value that does not exist.
 */
#include "model/BinKind.h"
#include "model/BinSorter.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::string kKey = CBinSorter::RegistryKey;
// Built from kKey, so it must stay below it: objects at this level in one file are initialised in
// the order they are written.
const std::string kSettings = kKey + "\\Settings";
std::string BinKey(int n) { return kKey + "\\Bin" + std::to_string(n); }

class BinSorterTest : public ::testing::Test {
protected:
    void SetUp() override { kvtest::DeleteKey(kKey); }
};

// Numbers start at 1, and one outside the range gives a null pointer. There are 10000 program bins
// beside the 128 sort bins.
TEST_F(BinSorterTest, LookupRanges)
{
    CBinSorter sorter(128);
    EXPECT_EQ(sorter.GetBinCount(), 128u);
    EXPECT_EQ(sorter.GetBin(0), nullptr);
    EXPECT_EQ(sorter.GetBin(129), nullptr);
    ASSERT_NE(sorter.GetBin(128), nullptr);
    EXPECT_EQ(sorter.GetBin(128)->Number, 128);
    ASSERT_NE(sorter.GetPgmBin(10000), nullptr);
    EXPECT_EQ(sorter.GetPgmBin(10000)->Number, 10000);
    EXPECT_EQ(sorter.GetPgmBin(10001), nullptr);
    EXPECT_EQ(sorter.GetPgmBin(0), nullptr);
}

// The count is exact, 128 * 13 + 5 = 1669, so a new stored value needs a new number here. The
// thirteen are caption, name, type, five groupings, bag number, two counters, retest counter and
// the HYB flag.
TEST_F(BinSorterTest, FirstStartWritesEveryDefault)
{
    CBinSorter sorter(128);
    EXPECT_EQ(kvtest::Value(BinKey(12), "BinCaption"), "sz:Sort Bin 12");
    EXPECT_EQ(kvtest::Value(BinKey(12), "BinName"), "sz:");
    EXPECT_EQ(kvtest::Value(BinKey(12), "BinType"), "dword:0");
    EXPECT_EQ(kvtest::Value(BinKey(12), "BinGrouping5"), "sz:");
    EXPECT_EQ(kvtest::Value(BinKey(128), "BagNo"), "dword:0");
    EXPECT_EQ(kvtest::Value(kSettings, "BinQtyLimit"), "dword:3000");
    EXPECT_EQ(kvtest::Value(kSettings, "ActivateTestRejectBinRetest"), "dword:0");
    // Thirteen values per bin, five settings, nothing for the program bins.
    EXPECT_EQ(kvtest::Snapshot(kKey).size(), 128u * 13 + 5);
}

TEST_F(BinSorterTest, SecondStartReadsBack)
{
    {
        // This sorter is gone before the next one is built, so what the second holds can only come
        // from the registry.
        CBinSorter sorter(128);
        sorter.NameBinsSingle();
        // Must follow the naming, which would put A003 over PASS.
        sorter.GetBin(3)->SetKind(BinKind::Good, "PASS");
        sorter.GetBin(3)->SetCurrentCounter(17);
        sorter.GetBin(3)->SetBagNo(2);
        sorter.SetBinQtyLimit(500);
    }
    const auto first = kvtest::Snapshot(kKey);
    CBinSorter sorter(128);
    // Loading existing values must not alter them or add new ones.
    EXPECT_EQ(kvtest::Snapshot(kKey), first);
    EXPECT_EQ(sorter.GetBin(3)->BinType, BinKind::Good);
    EXPECT_EQ(sorter.GetBin(3)->BinName, "PASS");
    EXPECT_EQ(sorter.GetBin(3)->GetTotal(), 17);
    EXPECT_EQ(sorter.GetBin(3)->BagNo, 2);
    EXPECT_EQ(sorter.BinQtyLimit, 500);
    // Naming at start-up puts the default labels back in memory; the registry's name stays.
    sorter.NameBinsSingle();
    EXPECT_EQ(sorter.GetBin(3)->BinName, "A003");
    EXPECT_EQ(kvtest::Value(BinKey(3), "BinName"), "sz:PASS");
}

// A bin loads its values in a fixed order and stops at the first it cannot read. The name comes
// before BinType and gets its default written; the counters come after it, so the planted 1 is
// neither read nor overwritten. The next bin is not affected.
TEST_F(BinSorterTest, ValueOfWrongTypeStopsTheLoad)
{
    kvtest::PutInteger(BinKey(5), "CounterCurrent", 1);  // survives: not reached
    kvtest::PutString(BinKey(5), "BinType", "1");
    CBinSorter sorter(128);
    CBin* bin = sorter.GetBin(5);
    EXPECT_FALSE(bin->Load());
    EXPECT_EQ(bin->BinType, 0);
    EXPECT_EQ(bin->CounterCurrent, 0u);  // after the failing value: kept its default
    EXPECT_EQ(kvtest::Value(BinKey(5), "BinName"), "sz:");          // before it: written
    EXPECT_EQ(kvtest::Value(BinKey(5), "CounterAccumulated"), "");  // after it: not written
    EXPECT_EQ(kvtest::Value(BinKey(5), "CounterCurrent"), "dword:1");
    EXPECT_TRUE(sorter.GetBin(6)->Load());
}

TEST_F(BinSorterTest, SettersWriteAtOnceOnlyWhatTheySay)
{
    CBinSorter sorter(128);
    CBin* bin = sorter.GetBin(7);
    bin->SetBinName("NEW");
    EXPECT_EQ(bin->BinName, "NEW");
    EXPECT_EQ(kvtest::Value(BinKey(7), "BinName"), "sz:");  // a name alone is saved without it
    bin->SetKind(BinKind::Reject, "FAIL");
    EXPECT_EQ(kvtest::Value(BinKey(7), "BinName"), "sz:FAIL");
    EXPECT_EQ(kvtest::Value(BinKey(7), "BinType"), "dword:2");

    bin->AddRetestCount(4);
    EXPECT_EQ(kvtest::Value(BinKey(7), "RetestAccumulatedCounter"), "dword:4");
    bin->SetFrozen(true);
    // Dropped because the bin is frozen: the counter stays at 4 instead of reaching 8.
    bin->AddRetestCount(4);
    EXPECT_EQ(bin->RetestAccumulatedCounter, 4);
    bin->SetFrozen(false);

    bin->SetUseForHYBAssignment(true);
    EXPECT_EQ(kvtest::Value(BinKey(7), "IsUseForHYBAssignment"), "dword:1");

    // An equal value writes nothing.
    kvtest::PutInteger(kSettings, "BinQtyLimit", 1);
    // 3000 is already the value in memory, so the planted 1 stays. The comparison is with memory,
    // not with the registry; the bag number below works the same way.
    sorter.SetBinQtyLimit(3000);
    EXPECT_EQ(kvtest::Value(kSettings, "BinQtyLimit"), "dword:1");
    sorter.SetBinQtyLimit(2500);
    EXPECT_EQ(kvtest::Value(kSettings, "BinQtyLimit"), "dword:2500");
    kvtest::PutInteger(BinKey(7), "BagNo", 9);
    bin->SetBagNo(0);
    EXPECT_EQ(kvtest::Value(BinKey(7), "BagNo"), "dword:9");
}

// Indexes run from 0 to 4 but the stored names from 1 to 5, so index 4 is saved as BinGrouping5.
// Index 5 reads as empty and a write to it is ignored.
TEST_F(BinSorterTest, Groupings)
{
    CBinSorter sorter(128);
    CBin* bin = sorter.GetBin(1);
    EXPECT_EQ(bin->GetBinGrouping(5), "");
    bin->SetBinGrouping(5, "X");
    EXPECT_EQ(bin->GetBinGrouping(5), "");
    bin->SetBinGrouping(4, "G5");
    EXPECT_EQ(kvtest::Value(BinKey(1), "BinGrouping5"), "sz:G5");
    EXPECT_TRUE(bin->SetAllBinGroupings("ALL"));
    EXPECT_EQ(kvtest::Value(BinKey(1), "BinGrouping1"), "sz:ALL");
    EXPECT_EQ(bin->GetBinGrouping(4), "ALL");
}

TEST_F(BinSorterTest, ClearAllKeepsCaptionsAndFreeze)
{
    CBinSorter sorter(128);
    kvtest::PutString(BinKey(2), "BinCaption", "Reel bin");
    CBin* bin = sorter.GetBin(2);
    // The constructor had already loaded the default caption; this second load brings in the
    // planted one.
    bin->Load();
    bin->SetKind(BinKind::Good, "PASS");
    bin->SetCurrentCounter(50);
    bin->AddRetestCount(3);
    bin->SetBagNo(4);
    bin->SetUseForHYBAssignment(true);
    sorter.GetPgmBin(9)->SetKind(BinKind::Good, "P9");
    sorter.GetPgmBin(9)->AssignedLocationBin = 2;
    sorter.SetReAssignedBinQty(6);
    // Comes after the counts, since a frozen bin would ignore them. It also shows that ClearAll
    // resets frozen bins without unfreezing them.
    sorter.SetAllFrozen(true);

    sorter.ClearAll();
    EXPECT_EQ(bin->BinType, 0);
    EXPECT_EQ(bin->BinName, "");
    EXPECT_EQ(bin->GetTotal(), 0);
    EXPECT_EQ(bin->RetestAccumulatedCounter, 0);
    EXPECT_EQ(bin->BagNo, 0);
    EXPECT_FALSE(bin->IsUseForHYBAssignment);
    EXPECT_EQ(bin->BinCaption, "Reel bin");
    EXPECT_TRUE(bin->IsFrozen());
    EXPECT_EQ(sorter.GetPgmBin(9)->AssignedLocationBin, 0);
    EXPECT_EQ(sorter.GetPgmBin(9)->BinName, "");
    EXPECT_EQ(sorter.ReAssignedBinQty, 0);
    EXPECT_EQ(kvtest::Value(kSettings, "ReAssignedBinQty"), "dword:0");
    EXPECT_EQ(kvtest::Value(BinKey(2), "CounterCurrent"), "dword:0");

    // ReAssignedBinQty already 0: the settings are not written again.
    kvtest::PutInteger(kSettings, "BinQtyLimit", 1);
    sorter.ClearAll();
    EXPECT_EQ(kvtest::Value(kSettings, "BinQtyLimit"), "dword:1");
    // The result is the number of program bins gone through, not of those that held something:
    // they were all empty already.
    EXPECT_EQ(sorter.ClearPgmBins(), 10000);
}

TEST_F(BinSorterTest, Totals)
{
    CBinSorter sorter(128);
    for (unsigned n = 1; n <= 128; ++n) {
        sorter.GetBin(n)->SetCurrentCounter(n);
        sorter.GetBin(n)->AddRetestCount(1);
    }
    EXPECT_EQ(sorter.GetTotalCount(), 128 * 129 / 2);
    EXPECT_EQ(sorter.GetTotalRetestCount(), 128);
    // The arguments are a first bin and a count. The range is cut at the last bin: 120 to 128 are
    // 9 bins with the sum (120 + 128) * 9 / 2 = 1116.
    EXPECT_EQ(sorter.GetRangeTotalCount(120, 20), (120 + 128) * 9 / 2);
    EXPECT_EQ(sorter.GetRangeRetestCount(120, 20), 9);
    // Bin 0 does not exist but uses up one of the two places, so bin 1 alone is counted.
    EXPECT_EQ(sorter.GetRangeTotalCount(0, 2), 1);
    EXPECT_EQ(sorter.GetRangeTotalCount(5, 0), 0);
    EXPECT_EQ(sorter.GetRangeTotalCount(5, -3), 0);
    // The end of this range does not fit in 32 bits. A walk that let the number wrap would be back
    // at 0 after 294967296 steps and count real bins.
    EXPECT_EQ(sorter.GetRangeTotalCount(4000000000u, 0x7FFFFFFF), 0);
}

struct NamingCase {
    int machineType;
    unsigned bins;
    std::vector<std::pair<unsigned, const char*>> names;
};

// Types 1 and 2 start again at B001 after bin 64 and type 5 after bin 128; types 0, 3 and 4 number
// straight through. Naming also fills the five groupings and saves them.
TEST_F(BinSorterTest, NamingPerMachineType)
{
    const NamingCase cases[] = {
        {0, 128, {{1, "A001"}, {64, "A064"}, {65, "A065"}, {128, "A128"}}},
        {1, 128, {{1, "A001"}, {64, "A064"}, {65, "B001"}, {128, "B064"}}},
        {2, 128, {{1, "A001"}, {64, "A064"}, {65, "B001"}, {128, "B064"}}},
        {3, 128, {{1, "A001"}, {65, "A065"}, {128, "A128"}}},
        {4, 256, {{1, "A001"}, {128, "A128"}, {129, "A129"}, {256, "A256"}}},
        {5, 256, {{1, "A001"}, {128, "A128"}, {129, "B001"}, {256, "B128"}}},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE("machine type " + std::to_string(c.machineType));
        // Type 2 expects the same labels as type 1, so values left from the row before could pass
        // for its own.
        kvtest::DeleteKey(kKey);
        ASSERT_EQ(CBinSorter::BinCountForMachineType(c.machineType), c.bins);
        CBinSorter sorter(c.bins);
        sorter.NameBinsForMachineType(c.machineType);
        for (auto [n, name] : c.names) {
            EXPECT_EQ(sorter.GetBin(n)->BinName, name) << "bin " << n;
            for (unsigned g = 0; g < 5; ++g) EXPECT_EQ(sorter.GetBin(n)->GetBinGrouping(g), name);
            EXPECT_EQ(kvtest::Value(BinKey(int(n)), "BinGrouping1"), std::string("sz:") + name);
        }
    }
}

// The twin of a bin in the other drawer, per machine type: ResetBinNaming and SetBinGrouping.
struct TwinCase {
    int machineType;
    int bin;
    // Empty where the call must change nothing: the number is out of range, or it already lies in
    // the second drawer, such as 70 for type 1 or 129 for type 5. The twin is reached from the
    // first drawer's number.
    std::vector<std::pair<unsigned, const char*>> reset;  // bins touched and their label
};

TEST_F(BinSorterTest, TwinsPerMachineType)
{
    const TwinCase cases[] = {
        {0, 70, {{70, "A070"}}},
        {1, 3, {{3, "A003"}, {67, "B003"}}},
        {1, 64, {{64, "A064"}, {128, "B064"}}},
        {1, 70, {}},
        {2, 10, {{10, "A010"}, {74, "B010"}}},
        {3, 128, {{128, "A128"}}},
        {4, 200, {{200, "A200"}}},
        {5, 128, {{128, "A128"}, {256, "B128"}}},
        {5, 129, {}},
        {0, 0, {}},
        {0, -1, {}},
        {0, 129, {}},
    };
    for (const TwinCase& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.machineType) + " bin " + std::to_string(c.bin));
        CBinSorter sorter(CBinSorter::BinCountForMachineType(c.machineType));
        // The key is not emptied between rows, so a new sorter can load groupings saved by an
        // earlier one. Filling them all with "x" keeps an old "SECOND" from being counted below.
        for (unsigned n = 1; n <= sorter.GetBinCount(); ++n)
            sorter.GetBin(n)->SetAllBinGroupings("x");
        for (unsigned n = 1; n <= sorter.GetBinCount(); ++n) sorter.GetBin(n)->SetBinName("x");

        sorter.ResetBinNaming(c.bin, c.machineType);
        size_t renamed = 0;
        // Counting the bins that lost their "x" shows that no bin beyond the listed ones was
        // renamed.
        for (unsigned n = 1; n <= sorter.GetBinCount(); ++n)
            renamed += sorter.GetBin(n)->BinName != "x";
        EXPECT_EQ(renamed, c.reset.size());
        for (auto [n, label] : c.reset) {
            EXPECT_EQ(sorter.GetBin(n)->BinName, label);
            EXPECT_EQ(sorter.GetBin(n)->GetBinGrouping(3), label);
        }

        // Bin and twin get the same text here, unlike their labels: for type 1, bins 3 and 67 both
        // become GRP, where the reset gave A003 and B003.
        sorter.SetBinGrouping(c.bin, c.machineType, 0, "GRP");
        // Index 1 is the second grouping and must leave the name at GRP. Its text then marks the
        // bins that the two calls reached.
        sorter.SetBinGrouping(c.bin, c.machineType, 1, "SECOND");
        size_t grouped = 0;
        for (unsigned n = 1; n <= sorter.GetBinCount(); ++n) {
            if (sorter.GetBin(n)->GetBinGrouping(1) != "SECOND") continue;
            ++grouped;
            EXPECT_EQ(sorter.GetBin(n)->BinName, "GRP");  // the name follows grouping 1
            EXPECT_EQ(sorter.GetBin(n)->GetBinGrouping(0), "GRP");
        }
        EXPECT_EQ(grouped, c.reset.size());
    }
}

}  // namespace

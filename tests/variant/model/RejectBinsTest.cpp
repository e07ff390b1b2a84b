// The variant's other-reject bins: their default names (vision reject classes and reject
// stations), their registry values without groupings, bag number or caption, the sorter's
// retest setters and clearing.
#include "model/BinKind.h"
#include "model/OtherRejectBinSorter.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the other-reject bins against a registry key that is emptied before each test. The tests
// build a sorter of 400 bins, change it through its setters or its bins, then compare the objects
// in memory with the values stored under the key. Building a second sorter over the same key
// stands for a program restart.
const std::string kKey = COtherRejectBin::RegistryKey;
std::string OR(int n) { return kKey + "\\Bin R" + std::to_string(n); }

class VariantRejectBinsTest : public ::testing::Test {
protected:
    // Stored names win over default ones, so a name left by an earlier test, such as "Mine" in
    // R21, would break the checks of a first start.
    void SetUp() override { kvtest::DeleteKey(kKey); }
    // No soft PLC here: the counter restore's box is told and the bins work on.
    vcl::ScriptedDialogs dialogs_;
};

TEST_F(VariantRejectBinsTest, DefaultNames)
{
    // Side B's bins lie 200 above side A's: 100 and 300 are the two clampers' clear bins. 0 and
    // 401 lie just outside the bin range and must give an empty name. Names are compared exactly,
    // so the trailing space of bin 60 counts.
    const std::pair<unsigned, const char*> cases[] = {
        {10, "BottomVision A All Reject"},
        {210, "BottomVision B All Reject"},
        {20, "TopVision A All Reject"},
        {226, "TopVision B DMC or Laser Mark Reject"},
        {227, "TopVision B Foreign Material"},
        {28, ""},  // no lens-scratch class in this machine
        {40, "3DVision A All Reject"},
        {240, "3DVision B AllReject"},
        {60, "Orientation A All Reject "},
        {260, "Orientation B All Reject"},
        {99, "Clear Bin Turret A"},
        {299, "Clear Bin Turret B"},
        {100, "Clear Bin Clamper A"},
        {300, "Clear Bin Clamper B"},
        {103, "O/S Reject A"},
        {104, "QA Bin A"},
        {105, ""},
        {190, "Vision Variance A"},
        {392, "Clear Bin Variance B"},
        {199, ""},
        {200, ""},
        {400, ""},
        {5, ""},
        {0, ""},
        {401, ""},
    };
    for (auto [n, name] : cases) EXPECT_EQ(COtherRejectBin::GetDefaultBinName(n), name) << n;
    int named = 0;
    // The table only samples the range. The total over all 400 bins also catches a name gained or
    // lost at a number the table leaves out.
    for (unsigned n = 1; n <= 400; ++n) named += !COtherRejectBin::GetDefaultBinName(n).empty();
    EXPECT_EQ(named, 76);
}

TEST_F(VariantRejectBinsTest, AFirstStartWritesTheDefaultNamesAndSevenValuesPerBin)
{
    {
        // The inner scope destroys this sorter before the registry is checked and before the
        // second one is built.
        COtherRejectBinSorter reject(400);
        EXPECT_EQ(reject.GetBin(20)->BinName, "TopVision A All Reject");
        EXPECT_EQ(reject.GetBin(300)->BinName, "Clear Bin Clamper B");
        EXPECT_EQ(reject.GetBin(5)->BinName, "");
        EXPECT_EQ(reject.GetBin(5)->BinType, BinKind::Reject);
    }
    EXPECT_EQ(kvtest::Value(OR(20), "BinName"), "sz:TopVision A All Reject");
    EXPECT_EQ(kvtest::Value(OR(300), "BinName"), "sz:Clear Bin Clamper B");
    EXPECT_EQ(kvtest::Value(OR(300), "BinType"), "dword:2");
    // The caption is not among the seven stored values, so looking it up gives an empty string.
    EXPECT_EQ(kvtest::Value(OR(300), "BinCaption"), "");
    EXPECT_EQ(kvtest::Value(kKey + "\\Settings", "BinQtyLimit"), "dword:1000");
    // 400 bins of seven values make 2800; nine more values under the key bring the snapshot to
    // 2809.
    EXPECT_EQ(kvtest::Snapshot(kKey).size(), 400u * 7 + 9);

    // An emptied stored name takes the default again; a stored one stays.
    kvtest::PutString(OR(20), "BinName", "");
    kvtest::PutString(OR(21), "BinName", "Mine");
    COtherRejectBinSorter again(400);
    EXPECT_EQ(again.GetBin(20)->BinName, "TopVision A All Reject");
    EXPECT_EQ(again.GetBin(21)->BinName, "Mine");
}

TEST_F(VariantRejectBinsTest, ClearKeepsNameAndHostNumber)
{
    COtherRejectBinSorter reject(400);
    // A reference into the sorter, so the checks after ClearAll see the very bin that was cleared.
    COtherRejectBin& b = *reject.GetBin(104);
    b.SetQMBinNumber(17);
    b.SetQMBinNumberDescription("QA");
    b.SetCurrentCounter(8);
    b.AddRetestCount(3);
    reject.ClearAll();
    EXPECT_EQ(b.GetTotal(), 0);
    EXPECT_EQ(b.RetestAccumulatedCounter, 0);
    EXPECT_EQ(b.BinType, BinKind::Reject);
    EXPECT_EQ(b.BinName, "QA Bin A");
    EXPECT_EQ(b.QMBinNumber, 17);
    // The stored counter must drop to 0 as well, or the next start would bring the old 8 back.
    EXPECT_EQ(kvtest::Value(OR(104), "CounterCurrent"), "dword:0");
}

TEST_F(VariantRejectBinsTest, RetestSettersSaveOnlyAChangedValue)
{
    COtherRejectBinSorter reject(400);
    const std::string settings = kKey + "\\Settings";
    // Each limit gets a different number, so a setter that saved under another's name would show.
    reject.SetVisionRejectBinRetestQtyLimit(11);
    reject.SetVisionRejectBinRetestPercentageLimit(12);
    reject.SetPurgeBinRetestQtyLimit(13);
    reject.SetPurgeBinRetestPercentageLimit(14);
    reject.SetActivateVisionRejectBinRetest(true);
    reject.SetActivatePurgeBinRetest(true);
    const std::pair<const char*, const char*> stored[] = {
        {"VisionRejectBinRetestQtyLimit", "dword:11"},
        {"VisionRejectBinRetestPercentageLimit", "dword:12"},
        {"PurgeBinRetestQtyLimit", "dword:13"},
        {"PurgeBinRetestPercentageLimit", "dword:14"},
        {"ActivateVisionRejectBinRetest", "dword:1"},
        {"ActivatePurgeBinRetest", "dword:1"},
    };
    for (auto [name, value] : stored) EXPECT_EQ(kvtest::Value(settings, name), value) << name;
    // Changes the registry behind the sorter's back: it still holds 13 in memory, so setting 13
    // again must leave the 99 alone. A setter that always wrote would put 13 back.
    kvtest::PutInteger(settings, "PurgeBinRetestQtyLimit", 99);
    reject.SetPurgeBinRetestQtyLimit(13);  // equal: nothing written
    EXPECT_EQ(kvtest::Value(settings, "PurgeBinRetestQtyLimit"), "dword:99");
}

}  // namespace

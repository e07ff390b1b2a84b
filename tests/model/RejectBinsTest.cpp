// Other-reject bins, high-yield cans and vision reject bins: their defaults, names and settings.
#include "model/BinKind.h"
#include "model/HighYieldBinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/VisionRejectBinSorter.h"
#include "tests/model/BinKindsTestSupport.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using kvtest::BinKindTraits;
using kvtest::Value;

class RejectBinsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* key : {COtherRejectBin::RegistryKey, CHighYieldBin::RegistryKey,
                                CVisionRejectBin::RegistryKey}) {
            kvtest::DeleteKey(key);
        }
    }
    static std::string OR(int n) { return BinKindTraits<COtherRejectBin>::Key(n); }
    static std::string HY(int n) { return BinKindTraits<CHighYieldBin>::Key(n); }
    static std::string VR(int n) { return BinKindTraits<CVisionRejectBin>::Key(n); }
};

// The three sorters as the tester form leaves them: built and named.
struct Named {
    COtherRejectBinSorter reject{400};
    CHighYieldBinSorter cans{40};
    CVisionRejectBinSorter vision{40};
    Named()
    {
        reject.NameBins();
        cans.NameBins();
        vision.NameBins();
    }
};

TEST_F(RejectBinsTest, OtherRejectCaptions)
{
    const std::pair<int, const char*> cases[] = {
        {10, "BottomVision A All Reject"},
        {210, "BottomVision B All Reject"},
        {5, ""},
        {205, ""},
        {240, "3DVision B AllReject"},
        {60, "Orientation A All Reject "},
        {99, "Clear Bin Turret"},
        {299, "Clear Bin Turret B"},
        {104, "QA Bin A"},
        {200, "Purge Bin A"},
        {400, "Purge Bin B"},
        {107, ""},
        {189, ""},
        {0, ""},
        {401, ""},
        {-3, ""},
        {226, "TopVision B DMC or Laser Mark Reject"},
    };
    for (auto [n, caption] : cases) EXPECT_EQ(COtherRejectBin::GetDefaultCaption(n), caption) << n;
}

TEST_F(RejectBinsTest, FreshRegistryDefaults)
{
    COtherRejectBinSorter reject(400);
    CHighYieldBinSorter cans(40);
    CVisionRejectBinSorter vision(40);

    const std::tuple<std::string, const char*, const char*> cases[] = {
        {OR(103), "BinName", "sz:O/S Reject A"},
        {OR(103), "BinCaption", "sz:O/S Reject A"},
        {OR(103), "BinType", "dword:2"},
        {OR(103), "QMBinNumberDescription", "sz:"},
        {OR(5), "BinName", "sz:"},
        {std::string(COtherRejectBin::RegistryKey) + "\\Settings", "BinQtyLimit", "dword:1000"},
        {std::string(COtherRejectBin::RegistryKey) + "\\Settings", "ActivatePurgeBinRetest",
         "dword:0"},
        {HY(7), "BinName", "sz:HighYieldBin7"},
        {HY(7), "BinCaption", "sz:High Yield Bin 7"},
        {HY(7), "BinType", "dword:0"},
        {HY(7), "AssignedTestBinNumber", "dword:0"},
        {std::string(CHighYieldBin::RegistryKey) + "\\Settings", "BinQtyLimit", "dword:1000"},
        {VR(21), "BinName", "sz:Vision Reject Bin B1"},
        {VR(21), "BinCaption", "sz:Vision Reject Bin B1"},
        {VR(20), "BinCaption", "sz:Vision Reject Bin A20"},
        {VR(21), "BinType", "dword:2"},
        {std::string(CVisionRejectBin::RegistryKey) + "\\Settings", "ActivatedVisionPusher",
         "dword:0"},
    };
    for (const auto& [key, name, value] : cases)
        EXPECT_EQ(Value(key, name), value) << key << " " << name;
    EXPECT_EQ(reject.GetBin(103)->BinName, "O/S Reject A");
    EXPECT_EQ(reject.GetBin(103)->BinType, BinKind::Reject);
    EXPECT_EQ(vision.GetBin(21)->BinType, BinKind::Reject);
    EXPECT_EQ(cans.GetBin(7)->BinName, "HighYieldBin7");

    // Values per element: other-reject 14 and 9 settings, cans 12 and 2, vision 12 and 7.
    EXPECT_EQ(kvtest::Snapshot(COtherRejectBin::RegistryKey).size(), 400u * 14 + 9);
    EXPECT_EQ(kvtest::Snapshot(CHighYieldBin::RegistryKey).size(), 40u * 12 + 2);
    EXPECT_EQ(kvtest::Snapshot(CVisionRejectBin::RegistryKey).size(), 40u * 12 + 7);
}

TEST_F(RejectBinsTest, SecondStartReadsBackUnchanged)
{
    auto start = [] {
        Named named;
        return std::make_tuple(kvtest::Snapshot(COtherRejectBin::RegistryKey),
                               kvtest::Snapshot(CHighYieldBin::RegistryKey),
                               kvtest::Snapshot(CVisionRejectBin::RegistryKey));
    };
    const auto first = start();
    EXPECT_EQ(start(), first);
}

TEST_F(RejectBinsTest, EmptyStoredNameIsReplacedByTheDefault)
{
    kvtest::PutString(OR(299), "BinName", "");
    kvtest::PutString(HY(7), "BinName", "");
    kvtest::PutString(VR(3), "BinName", "");
    kvtest::PutString(VR(4), "BinName", "Kept");
    COtherRejectBin reject(299);
    CHighYieldBin can(7);
    CVisionRejectBin vision(3);
    CVisionRejectBin kept(4);
    EXPECT_EQ(reject.BinName, "Clear Bin Turret B");
    EXPECT_EQ(Value(OR(299), "BinName"), "sz:Clear Bin Turret B");
    EXPECT_EQ(can.BinName, "HighYieldBin7");
    EXPECT_EQ(vision.BinName, "Vision Reject Bin A3");
    EXPECT_EQ(kept.BinName, "Kept");
}

TEST_F(RejectBinsTest, ValueOfWrongTypeStopsTheLoad)
{
    // Each kind: a value stored as a string where an integer belongs, and what comes after it.
    kvtest::PutString(OR(10), "CounterCurrent", "12");
    kvtest::PutString(HY(2), "BinType", "x");
    kvtest::PutInteger(VR(2), "BinName", 5);
    COtherRejectBin reject(10);
    CHighYieldBin can(2);
    CVisionRejectBin vision(2);
    EXPECT_FALSE(reject.Load());
    EXPECT_FALSE(can.Load());
    EXPECT_FALSE(vision.Load());
    EXPECT_EQ(Value(OR(10), "CounterAccumulated"), "dword:0");  // before: written
    EXPECT_EQ(Value(OR(10), "QMBinNumber"), "");                // after: not written
    EXPECT_EQ(Value(HY(2), "CounterAccumulated"), "");
    EXPECT_EQ(Value(VR(2), "BinType"), "");
    EXPECT_EQ(vision.BinName, "Vision Reject Bin A2");
}

TEST_F(RejectBinsTest, NamingAndClear)
{
    Named named;
    auto& [reject, cans, vision] = named;
    const std::tuple<std::string, std::string, std::string> names[] = {
        {reject.GetBin(1)->BinName, reject.GetBin(1)->GetBinGrouping(4), "RA001"},
        {reject.GetBin(400)->BinName, reject.GetBin(400)->GetBinGrouping(0), "RA400"},
        {cans.GetBin(9)->BinName, cans.GetBin(9)->GetBinGrouping(2), "HY09"},
        {cans.GetBin(40)->BinName, cans.GetBin(40)->GetBinGrouping(0), "HY40"},
        {vision.GetBin(21)->BinName, vision.GetBin(21)->GetBinGrouping(1), "V021"},
    };
    for (const auto& [name, grouping, want] : names) {
        EXPECT_EQ(name, want);
        EXPECT_EQ(grouping, want);
    }
    // Captions keep their defaults; the other-reject name reaches the registry only with the
    // next save with name, a can's and a vision bin's at once.
    EXPECT_EQ(vision.GetBin(21)->BinCaption, "Vision Reject Bin B1");
    EXPECT_EQ(Value(OR(103), "BinName"), "sz:O/S Reject A");
    EXPECT_EQ(Value(HY(9), "BinName"), "sz:HY09");
    EXPECT_EQ(Value(VR(21), "BinName"), "sz:V021");

    COtherRejectBin* r = reject.GetBin(103);
    r->SetQMBinNumber(12);
    r->SetCurrentCounter(30);
    r->SetBagNo(3);
    EXPECT_TRUE(r->Clear());
    EXPECT_EQ(r->QMBinNumber, 12);
    EXPECT_EQ(r->BinName, "RA103");
    EXPECT_EQ(r->GetBinGrouping(0), "");
    EXPECT_EQ(Value(OR(103), "BinName"), "sz:RA103");
    EXPECT_EQ(Value(OR(103), "BinType"), "dword:2");
    EXPECT_EQ(Value(OR(103), "CounterCurrent"), "dword:0");

    cans.GetBin(9)->SetAssignedTestBinNumber(5);
    cans.ClearAll();
    EXPECT_EQ(cans.GetBin(9)->GetBinGrouping(0), "");
    EXPECT_EQ(cans.GetBin(9)->BinName, "HY09");
    EXPECT_EQ(cans.GetBin(9)->AssignedTestBinNumber, 0);

    vision.GetBin(1)->BinType = 0;
    vision.ClearAll();
    EXPECT_EQ(vision.GetBin(1)->BinType, BinKind::Reject);
    EXPECT_EQ(vision.GetBin(1)->BinName, "V001");
}

TEST_F(RejectBinsTest, GroupingsAndResetNaming)
{
    Named named;
    auto& [reject, cans, vision] = named;

    reject.SetBinGrouping(250, 1, "G2");
    EXPECT_EQ(reject.GetBin(250)->GetBinGrouping(1), "G2");
    EXPECT_EQ(reject.GetBin(250)->BinName, "RA250");  // its grouping 0, unchanged
    EXPECT_EQ(reject.GetBin(249)->GetBinGrouping(1), "RA249");
    reject.SetBinGrouping(250, 0, "FIRST");
    EXPECT_EQ(reject.GetBin(250)->BinName, "FIRST");
    reject.ResetBinNaming(250);
    EXPECT_EQ(reject.GetBin(250)->BinName, "RA250");
    EXPECT_EQ(reject.GetBin(250)->GetBinGrouping(1), "RA250");

    cans.SetBinGrouping(3, 1, "SECOND");
    EXPECT_EQ(cans.GetBin(3)->GetBinGrouping(1), "SECOND");
    EXPECT_EQ(cans.GetBin(3)->BinName, cans.GetBin(3)->GetBinGrouping(0));
    cans.SetBinGrouping(3, 0, "LOT-A");
    EXPECT_EQ(Value(HY(3), "BinName"), "sz:LOT-A");

    vision.SetBinGrouping(40, 0, "VV");
    EXPECT_EQ(vision.GetBin(40)->BinName, "VV");
    vision.ResetBinNaming(40);
    EXPECT_EQ(vision.GetBin(40)->BinName, "V040");

    // Out of range: nothing happens.
    for (int n : {0, -1, 401}) {
        reject.ResetBinNaming(n);
        reject.SetBinGrouping(n, 0, "x");
    }
    for (int n : {0, 41}) {
        cans.ResetBinNaming(n);
        cans.SetBinGrouping(n, 0, "x");
        vision.ResetBinNaming(n);
        vision.SetBinGrouping(n, 0, "x");
    }
    EXPECT_EQ(reject.GetBin(400)->BinName, "RA400");
    EXPECT_EQ(cans.GetBin(40)->BinName, "HY40");
    EXPECT_EQ(vision.GetBin(1)->BinName, "V001");
}

TEST_F(RejectBinsTest, LookupsTotalsAndDefaultNames)
{
    COtherRejectBinSorter reject(400);
    CHighYieldBinSorter cans(40);
    CVisionRejectBinSorter vision(40);
    EXPECT_EQ(reject.GetBinCount(), 400u);
    EXPECT_NE(reject.GetBin(400), nullptr);
    EXPECT_EQ(reject.GetBin(401), nullptr);
    EXPECT_EQ(reject.GetBin(0), nullptr);
    EXPECT_EQ(cans.GetBinCount(), 40u);
    EXPECT_EQ(cans.GetBin(0), nullptr);
    EXPECT_EQ(cans.GetBin(41), nullptr);
    EXPECT_EQ(vision.GetBin(41), nullptr);
    EXPECT_EQ(CHighYieldBin::GetDefaultName(0), "");
    EXPECT_EQ(CHighYieldBin::GetDefaultName(41), "");
    EXPECT_EQ(CVisionRejectBin::GetDefaultName(0), "");
    EXPECT_EQ(CVisionRejectBin::GetDefaultName(41), "");

    reject.GetBin(101)->SetCurrentCounter(5);
    reject.GetBin(301)->SetCurrentCounter(7);
    reject.GetBin(301)->AddRetestCount(2);
    EXPECT_EQ(reject.GetTotalCount(), 12);
    EXPECT_EQ(reject.GetTotalRetestCount(), 2);
    EXPECT_EQ(reject.GetRangeTotalCount(201, 200), 7);
    EXPECT_EQ(reject.GetRangeRetestCount(1, 200), 0);
    cans.GetBin(1)->SetCurrentCounter(12);
    cans.GetBin(1)->SetCurrentCounter(5);
    EXPECT_EQ(cans.GetTotalCount(), 17);
}

TEST_F(RejectBinsTest, SettingsWriteOnlyWhenChanged)
{
    COtherRejectBinSorter reject(400);
    CHighYieldBinSorter cans(40);
    CVisionRejectBinSorter vision(40);
    const std::string orSettings = std::string(COtherRejectBin::RegistryKey) + "\\Settings";
    const std::string hySettings = std::string(CHighYieldBin::RegistryKey) + "\\Settings";
    const std::string vrSettings = std::string(CVisionRejectBin::RegistryKey) + "\\Settings";
    kvtest::PutInteger(orSettings, "BinQtyLimit", 1);
    kvtest::PutInteger(hySettings, "Activated", 7);
    kvtest::PutInteger(vrSettings, "BinQtyLimit", 1);

    reject.SetActivated(false);
    cans.SetBinQtyLimit(1000);
    vision.SetActivateBinScan(false);
    EXPECT_EQ(Value(orSettings, "BinQtyLimit"), "dword:1");
    EXPECT_EQ(Value(hySettings, "Activated"), "dword:7");
    EXPECT_EQ(Value(vrSettings, "BinQtyLimit"), "dword:1");

    // A change rewrites every settings value.
    reject.SetActivateBinScan(true);
    cans.SetBinQtyLimit(2000);
    vision.SetActivatedVisionPusher(true);
    EXPECT_EQ(Value(orSettings, "BinQtyLimit"), "dword:1000");
    EXPECT_EQ(Value(orSettings, "ActivateBinScan"), "dword:1");
    EXPECT_EQ(Value(hySettings, "Activated"), "dword:0");
    EXPECT_EQ(Value(hySettings, "BinQtyLimit"), "dword:2000");
    EXPECT_EQ(Value(vrSettings, "BinQtyLimit"), "dword:1000");
    EXPECT_EQ(Value(vrSettings, "ActivatedVisionPusher"), "dword:1");

    CVisionRejectBin* v = vision.GetBin(1);
    v->SetBagNo(3);
    kvtest::PutInteger(VR(1), "BagNo", 99);
    v->SetBagNo(3);
    EXPECT_EQ(Value(VR(1), "BagNo"), "dword:99");
    v->SetFrozen(true);
    v->AddRetestCount(5);
    EXPECT_EQ(v->RetestAccumulatedCounter, 0);
    v->SetFrozen(false);
    v->SetCurrentCounter(8);
    v->AddRetestCount(5);
    EXPECT_EQ(v->RetestAccumulatedCounter, 5);
    EXPECT_EQ(v->GetTotal(), 8);
}

}  // namespace

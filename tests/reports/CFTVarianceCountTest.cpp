#include "model/CFTVarianceCount.h"

#include "tests/reports/CountFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using kvcount::GetHklm;
using kvcount::Key;

class CountModel : public kvcount::CountFixture {};

// A first start writes every setting and total with its default, the bin totals up to the bin
// capacity of the machine type.
TEST_F(CountModel, FirstStartWritesTheDefaults)
{
    for (int type : {0, 4}) {
        SCOPED_TRACE(type);
        {
            TRegistry reg;
            reg.setRootKey(HKEY_LOCAL_MACHINE);
            reg.DeleteKey(Key());
        }
        auto c = Engine(type);
        EXPECT_EQ(GetHklm(Key(), "ActivateCFT"), 0);
        EXPECT_EQ(GetHklm(Key(), "PrintReport"), 1);
        EXPECT_EQ(GetHklm(Key(), "NoOfBinInR61Report"), 64);
        EXPECT_EQ(GetHklm(Key(), "NoOfBinPerR61ABSorter"), 128);
        EXPECT_EQ(kvcount::GetHklmText(Key(), "LastEndLotNo"), "");
        EXPECT_EQ(GetHklm(Key(), "PrevTS_B6"), 0);
        EXPECT_EQ(GetHklm(Key("\\BinRetest"), "QARetestB"), 0);
        EXPECT_EQ(GetHklm(Key("\\BinRetest"), "BinB128"), 0);
        EXPECT_EQ(GetHklm(Key("\\BinRetest"), "BinA256"), type == 4 ? 0 : -1);
        EXPECT_EQ(GetHklm(Key("\\VisionRejectRetest"), "VisionRejectRetestBinB20"), 0);
        EXPECT_EQ(GetHklm(Key("\\TopVisionRetest"), "TopVisionBBinAssignment8"), 0);
        EXPECT_EQ(GetHklm(Key("\\OrientationVisionRetest"), "AllRejectB"), 0);
        EXPECT_EQ(GetHklm(Key("\\5SVisionRetest"), "LeadRejectA"), 0);
        EXPECT_EQ(c->BinCount(), type == 4 ? 256u : 128u);
    }
}

// Each retest moves the output's count to its total, writes the group of both sides and reads
// back after a restart.
TEST_F(CountModel, RetestsMoveTheCountToTheirPersistedTotal)
{
    struct Case {
        const char* what;
        std::function<void(CCFTVarianceCount&, int)> set;
        std::function<void(CCFTVarianceCount&)> retest;
        std::function<int(const CCFTVarianceCount&)> count;
        std::function<int(const CCFTVarianceCount&)> total;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"O/S A", [](auto& c, int v) { c.SetOSRejectQty(0, v); },
         [](auto& c) { c.RetestRejectCategory(0, 0); }, [](auto& c) { return c.GetOSRejectQty(0); },
         [](auto& c) { return c.GetOSRetest(0); }, "\\BinRetest", "OSRetestA"},
        {"QA B", [](auto& c, int v) { c.SetQABinQty(1, v); },
         [](auto& c) { c.RetestRejectCategory(3, 1); }, [](auto& c) { return c.GetQABinQty(1); },
         [](auto& c) { return c.GetQARetest(1); }, "\\BinRetest", "QARetestB"},
        {"lead vision A", [](auto& c, int v) { c.SetVisionRejectQty(0, 1, v); },
         [](auto& c) { c.RetestVisionReject(1, 0); },
         [](auto& c) { return c.GetVisionRejectQty(0, 1); },
         [](auto& c) { return c.GetVisionRetest(0, 1); }, "\\BinRetest", "VisionLeadRetestA"},
        {"turntable B", [](auto& c, int v) { c.SetTurretRetestQty(1, 1, v); },
         [](auto& c) { c.RetestTurretBin(1, 1); },
         [](auto& c) { return c.GetTurretRetestQty(1, 1); },
         [](auto& c) { return c.GetTurretRetest(1, 1); }, "\\BinRetest", "TurnTableRetestB"},
        {"vision bin B7", [](auto& c, int v) { c.SetVisionRejectBinQty(1, 7, v); },
         [](auto& c) { c.RetestVisionRejectBin(7, 1); },
         [](auto& c) { return c.GetVisionRejectBinQty(1, 7); },
         [](auto& c) { return c.GetVisionRejectBinRetest(1, 7); }, "\\VisionRejectRetest",
         "VisionRejectRetestBinB7"},
        {"sorter bin B5",
         [](auto& c, int v) { c.UpdateSortBinVariance(1, 4, v + c.GetSortBinRetest(1, 4)); },
         [](auto& c) { c.RetestSorterBin(1, 4); }, [](auto& c) { return c.GetSortBinOutput(1, 4); },
         [](auto& c) { return c.GetSortBinRetest(1, 4); }, "\\BinRetest", "BinB5"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        {
            auto c = Engine(0);
            k.set(*c, 7);
            k.retest(*c);
            k.set(*c, 3);
            k.retest(*c);
            EXPECT_EQ(k.total(*c), 10);
            EXPECT_EQ(GetHklm(Key(k.key), k.value), 10);
            if (std::string(k.what) != "sorter bin B5") {
                EXPECT_EQ(k.count(*c), 0);
            }
        }
        auto restarted = Engine(0);
        EXPECT_EQ(k.total(*restarted), 10) << "read back after a restart";
        restarted->ResetLotCounts();
        restarted->SaveBinRetests();  // the report run's save of the bins' totals
        EXPECT_EQ(GetHklm(Key(k.key), k.value), 0) << "the lot's reset clears the stored total";
    }
}

// A saver writes only a total that changed, and then both sides' values from memory.
TEST_F(CountModel, ASaverWritesOnlyAChangedTotalWithTheOtherSide)
{
    auto c = Engine(0);
    c->SetCBTurretRetest(1, 4);
    kvcount::PutHklm(Key("\\BinRetest"), "CBTurretRetestA", 99);
    c->RetestRejectCategory(1, 0);  // side A's count is 0: nothing changes, nothing is written
    EXPECT_EQ(GetHklm(Key("\\BinRetest"), "CBTurretRetestA"), 99);
    c->SetClearBinTurretQty(0, 2);
    c->RetestRejectCategory(1, 0);
    EXPECT_EQ(GetHklm(Key("\\BinRetest"), "CBTurretRetestA"), 2);
    EXPECT_EQ(GetHklm(Key("\\BinRetest"), "CBTurretRetestB"), 4);
    c->SetQARetest(0, 3);
    c->SetQARetest(1, 5);
    EXPECT_EQ(GetHklm(Key("\\BinRetest"), "QARetestA"), 3);
    EXPECT_EQ(GetHklm(Key("\\BinRetest"), "QARetestB"), 5);
    c->SetQARetest(2, 9);
    EXPECT_EQ(c->GetQARetest(2), 0);
}

// The report totals of the lot; the second and third bins of drawer B are rejects on both
// two-drawer machines, good elsewhere.
TEST_F(CountModel, ReportTotalsBalanceInputAgainstOutput)
{
    struct Case {
        int type;
        unsigned drawerB2;  // index of drawer B's second bin on this machine, filled with 4 and 2
        int good, reject;
    };
    const Case cases[] = {{0, 65, 96, 10}, {2, 65, 90, 16}, {4, 129, 96, 10}, {5, 129, 90, 16}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        auto c = Engine(k.type);
        c->SetInsertionQty(0, 100);
        c->UpdateSortBinVariance(0, 0, 60);
        c->UpdateSortBinVariance(0, 3, 30);
        c->UpdateSortBinVariance(0, 1, 5);
        c->SetOSRejectQty(0, 5);
        c->UpdateSortBinVariance(0, k.drawerB2, 4);
        c->UpdateSortBinVariance(0, k.drawerB2 + 1, 2);
        c->PrepareReportTotals();
        EXPECT_EQ(c->Side[0].TotalGoodQty, k.good);
        EXPECT_EQ(c->Side[0].TotalRejectQty, k.reject);
    }
    // A station's count is its taped count less its empty pockets plus what was carried in;
    // every retest total comes off the input.
    auto c = Engine(1);
    c->SetInsertionQty(1, 1000);
    c->SetTapeStationQty(1, 2, 500);
    c->SetEmptyPocketQty(1, 2, 3);
    ASSERT_TRUE(c->AddCarriedTapeStationQty(1, 2, 40));
    EXPECT_EQ(c->GetTapeStationTotal(1, 2), 540);
    c->SetOSRetest(1, 7);
    c->SetQARetest(1, 2);
    c->SetVisionRejectBinRetest(1, 20, 1);
    c->UpdateSortBinVariance(1, 63, 10);
    c->RetestSorterBin(1, 63);
    c->PrepareReportTotals();
    EXPECT_EQ(c->Side[1].TapeStationQty[2], 537);
    EXPECT_EQ(c->Side[1].InsertionQty, 1000 - 7 - 2 - 1 - 10);
    EXPECT_EQ(c->Side[1].TotalGoodQty, 537 + 10);
    EXPECT_EQ(c->Side[0].TotalGoodQty, 0);
}

// A value stored as another type ends the load there: what comes after it keeps its value.
TEST_F(CountModel, AValueOfTheWrongTypeEndsTheLoad)
{
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(Key(), true);
        reg.WriteString("BOH_A1", "twelve");
        reg.WriteInteger("PrevTS_B1", 77);
    }
    auto c = Engine(0);
    EXPECT_FALSE(c->LoadSettings());
    EXPECT_EQ(c->Side[1].PrevTSQty[0], 0) << "after the failing value";
    EXPECT_EQ(c->NoOfBinInR61Report, 64);
}

}  // namespace

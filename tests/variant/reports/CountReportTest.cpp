// The variant's input/output count report for machine types 0 to 3, byte for byte against
// goldens written by hand: the primary's layouts without the vision-reject bin lines, the turret
// and turntable retests counted as rejects with their lines before the vision classes, the RV71
// report without side B's clear-bin and QA lines. And what the variant's engine leaves out.
#include "model/CFTVarianceCount.h"
#include "tests/reports/CountFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvcount::GetHklm;
using kvcount::Key;

class VariantCountReport : public kvcount::CountFixture {
protected:
    // The primary's report test's counts; the vision-reject bins and the QA retest are the
    // primary's only, so the variant's engine keeps none of what they would add.
    static void Fill(CCFTVarianceCount& c, unsigned side, int k) { FillCounts(c, side, k); }

    std::unique_ptr<CCFTVarianceCount> Lot(int type)
    {
        auto c = Engine(type);
        c->SetPrintReport(false);
        c->SetEndLotInfo("M01", "CHIP-X", "LOT1");
        c->SetStartLotDate("31/12/2025 22:15");
        return c;
    }
    static void ExpectVariantGolden(const std::string& saved, const std::string& golden)
    {
        const auto path =
            std::filesystem::path(kvtest::SourceDir()) / "tests/variant/reports/golden" / golden;
        EXPECT_EQ(rtl::ReadWholeFile(saved), rtl::ReadWholeFile(path.string())) << golden;
    }
};

}  // namespace

TEST_F(VariantCountReport, MachineTypesZeroToThreeSaveTheirLayouts)
{
    vision_.GetBin(2)->SetBinName("V%02d");
    struct Case {
        int type;
        bool sideA, sideB;
        std::vector<std::pair<std::string, std::string>> files;  // saved, golden
    };
    const Case cases[] = {
        {0, true, false, {{"LOT1.rtf", "type0.rtf"}}},
        {1, true, false, {{"LOT1_A.rtf", "type1-A.rtf"}}},
        {1, true, true, {{"LOT1_A.rtf", "type1-A.rtf"}, {"LOT1_B.rtf", "type1-B2.rtf"}}},
        {2, true, false, {{"LOT1.rtf", "type2.rtf"}}},
        {3, true, true, {{"LOT1.rtf", "type3.rtf"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        std::filesystem::remove_all("Variance");
        auto c = Lot(k.type);
        if (k.sideA) Fill(*c, 0, 1);
        if (k.sideB) Fill(*c, 1, k.sideA ? 2 : 1);
        bool printed = true;
        c->GenerateVarianceReport(false, printed, &vision_);
        for (const auto& [saved, golden] : k.files)
            ExpectVariantGolden("Variance/" + saved, golden);
    }
}

TEST_F(VariantCountReport, MachineTypesFourAndFiveWriteNoReportButClearTheCounts)
{
    for (int type : {4, 5}) {
        SCOPED_TRACE(type);
        std::filesystem::remove_all("Variance");
        auto c = Lot(type);
        Fill(*c, 0, 1);
        bool printed = false;
        c->GenerateVarianceReport(false, printed, &vision_);
        EXPECT_FALSE(printed);
        EXPECT_FALSE(FileExists("Variance/LOT1.rtf"));
        EXPECT_EQ(c->GetInsertionQty(0), 0);
        EXPECT_EQ(c->GetSortBinOutput(0, 0), 0);
        EXPECT_EQ(c->BinCount(), 128u);  // 128 bins per side on every machine type
    }
}

TEST_F(VariantCountReport, ThreeRetestCategoriesAndOneHundredTwentyEightBins)
{
    for (int type : {0, 1, 2, 3, 4, 5}) {
        auto c = Lot(type);
        EXPECT_EQ(c->UpdateSortBinVariance(0, 128, 50), 0) << type;
        EXPECT_EQ(c->UpdateSortBinVariance(0, 127, 50), 50) << type;
    }
    auto c = Lot(0);
    c->SetClearBinClamperQty(1, 9);
    c->RetestRejectCategory(2, 1);
    EXPECT_EQ(c->GetClearBinClamperQty(1), 0);
    EXPECT_EQ(c->GetCBClamperRetest(1), 9);
    EXPECT_EQ(GetHklm(Key("\\BinRetest"), "CBClamperRetestB"), 9);
    c->SetQABinQty(0, 7);
    c->RetestRejectCategory(3, 0);  // no QA bin retest in the variant
    EXPECT_EQ(c->GetQABinQty(0), 7);
    EXPECT_EQ(c->GetQARetest(0), 0);
    EXPECT_EQ(GetHklm(Key("\\BinRetest"), "QARetestA"), -1);
    c->SetVisionRejectBinQty(0, 1, 5);
    EXPECT_EQ(c->GetVisionRejectBinQty(0, 1), 0);  // no vision-reject bins
    EXPECT_EQ(GetHklm(Key("\\VisionRejectRetest"), "VisionRejectRetestBinA1"), -1);
}

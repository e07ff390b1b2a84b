#include "model/CFTVarianceCount.h"

#include "sim/printer/PrintServer.h"
#include "tests/reports/CountFixture.h"
#include "tests/support/ReadOnlyPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvcount::GetHklm;
using kvcount::Key;

class CountReport : public kvcount::CountFixture {
protected:
    static void Fill(CCFTVarianceCount& c, unsigned side, int k) { FillCounts(c, side, k); }

    std::unique_ptr<CCFTVarianceCount> Lot(int type)
    {
        auto c = Engine(type);
        c->SetPrintReport(false);
        c->SetEndLotInfo("M01", "CHIP-X", "LOT1");
        c->SetStartLotDate("31/12/2025 22:15");
        return c;
    }

    std::vector<AnsiString> LinesOf(vcl::TRichEdit& e)
    {
        std::vector<AnsiString> lines;
        for (int i = 0; i < e.Lines()->Count(); ++i) lines.push_back(e.Lines()->Get(i));
        return lines;
    }
};

// The saved report of every machine type, byte for byte; the twin machine writes a side only
// when that side had input.
TEST_F(CountReport, EachMachineTypeSavesItsLayout)
{
    vision_.GetBin(2)->SetBinName("V%02d");
    struct Case {
        int type;
        bool sideA, sideB;
        std::vector<std::pair<std::string, std::string>> files;  // saved, golden
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {0, true, false, {{"LOT1.rtf", "type0.rtf"}}, {"LOT1_A.rtf"}},
        {1, true, false, {{"LOT1_A.rtf", "type1-A.rtf"}}, {"LOT1_B.rtf", "LOT1.rtf"}},
        {1, false, true, {{"LOT1_B.rtf", "type1-B.rtf"}}, {"LOT1_A.rtf"}},
        {1, true, true, {{"LOT1_A.rtf", "type1-A.rtf"}, {"LOT1_B.rtf", "type1-B2.rtf"}}, {}},
        {2, true, false, {{"LOT1.rtf", "type2.rtf"}}, {}},
        {3, true, true, {{"LOT1.rtf", "type3.rtf"}}, {}},
        {4, true, false, {{"LOT1.rtf", "type4.rtf"}}, {}},
        {5, true, false, {{"LOT1.rtf", "type5.rtf"}}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        std::filesystem::remove_all("Variance");
        auto c = Lot(k.type);
        if (k.sideA) Fill(*c, 0, 1);
        if (k.sideB) Fill(*c, 1, k.sideA ? 2 : 1);
        bool printed = true;
        c->GenerateVarianceReport(false, printed, &vision_);
        for (const auto& [saved, golden] : k.files) ExpectGolden("Variance/" + saved, golden);
        for (const auto& name : k.absent) EXPECT_FALSE(FileExists("Variance/" + name)) << name;
        EXPECT_EQ(editB_->Lines()->Count() > 0, k.type == 1 && k.sideB);
        EXPECT_EQ(dialogs_.count(), 0u) << "printing is off";
    }
}

// An input of 800 puts many percentages on an exact half (1 of 800 is 0.125%): each is rounded
// half away from zero as the report's rules say, the same on every line (801 of 800 is 100.13%
// as "Total Good" and as "Cuum Yield"). The golden is written from those rules, not by the
// program.
TEST_F(CountReport, PercentagesOnAHalfRoundAwayFromZeroOnEveryLine)
{
    kvcount::PutHklm(Key(), "NoOfBinInR61Report", 8);
    auto c = Lot(0);
    c->SetInsertionQty(0, 800);
    const int bins[] = {1, 3, 5, 7, 9, 0, 13, 0};
    for (unsigned i = 0; i < 8; ++i) c->UpdateSortBinVariance(0, i, bins[i]);
    c->SetOSRejectQty(0, 13);
    c->SetClearBinTurretQty(0, 5);
    c->SetClearBinClamperQty(0, 3);
    c->SetQABinQty(0, 9);
    c->SetTurretRetestQty(0, 0, 11);
    c->SetTapeStationQty(0, 0, 742);
    c->SetTapeStationQty(0, 1, 1);
    bool printed = true;
    c->GenerateVarianceReport(false, printed, &vision_);
    ExpectGolden("Variance/LOT1.rtf", "type0-input800.rtf");
}

// The bin rows: four positions a line, bins 2 and 3 never among them, at most the 256 the
// engine holds whatever the setting says.
TEST_F(CountReport, BinRowsFollowTheReportBinCount)
{
    struct Case {
        int type;
        int setting;
        size_t lines;
        const char* last;  // the last bin line starts with it
    };
    const Case cases[] = {{0, 20, 5, "Bin  17 :"},
                          {0, 64, 16, "Bin  61 :"},
                          {4, 256, 64, "Bin 253 :"},
                          {4, 300, 64, "Bin 253 :"},
                          {0, 6, 2, "Bin   5 :"},
                          {3, 1, 1, "Bin   1 :"},
                          {0, 0, 0, nullptr},
                          // The two-drawer machine's setting covers both drawers: below one drawer
                          // it lists nothing, above the 256 entries no more than they hold.
                          {2, 40, 0, nullptr},
                          {2, 72, 4, "Bin B  5 :"},
                          {1, 999, 64, "Bin A253 :"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.type) + "/" + std::to_string(k.setting));
        const char* setting = k.type == 2   ? "NoOfBinPerR61ABSorter"
                              : k.type == 1 ? "NoOfBinPerTwinRVSorter"
                                            : "NoOfBinInR61Report";
        kvcount::PutHklm(Key(), setting, k.setting);
        auto c = Lot(k.type);
        Fill(*c, 0, 1);
        bool printed = true;
        c->GenerateVarianceReport(false, printed, &vision_);
        std::vector<AnsiString> bins;
        for (const AnsiString& l : LinesOf(*editA_))
            if (l.rfind("Bin ", 0) == 0 && l.find("\t:  ") == std::string::npos) bins.push_back(l);
        ASSERT_EQ(bins.size(), k.lines);
        if (!k.lines) continue;
        {
            const std::string x = k.type == 1 || k.type == 2 ? "A" : "";
            EXPECT_EQ(bins.front().substr(0, 23 + x.size()), "Bin " + x + "  1 : 10    \t1.00%\t");
            EXPECT_EQ(bins.front().find("|Bin " + x + "  4 : 40") != std::string::npos,
                      k.setting >= 4);
        }
        EXPECT_EQ(bins.front().find("Bin   2"), std::string::npos);
        EXPECT_EQ(bins.back().rfind(k.last, 0), 0u) << bins.back();
    }
}

// The end of a lot closes it in memory and in the registry: counts and retest totals 0, the
// stations' on-hand carried, the next lot's start date.
TEST_F(CountReport, TheRunClosesTheLot)
{
    clock_.SetNow(46025.0 + 14.5 / 24);  // 2026-01-03 14:30
    auto c = Lot(0);
    Fill(*c, 0, 1);
    c->RetestSorterBin(0, 3);
    c->RetestRejectCategory(0, 0);
    c->SetTapeStationEOH(0, 2, 15);
    ASSERT_TRUE(c->AddCarriedTapeStationQty(0, 1, 40));
    EXPECT_EQ(c->EndLotDate, "03/01/2026 14:30");
    bool printed = true;
    c->GenerateVarianceReport(false, printed, &vision_);
    EXPECT_TRUE(FileExists("Variance/LOT1.rtf"));
    EXPECT_EQ(c->GetInsertionQty(0), 0);
    EXPECT_EQ(c->GetSortBinRetest(0, 3), 0);
    EXPECT_EQ(c->Side[0].TotalGoodQty, 0);
    EXPECT_EQ(c->GetTapeStationBOH(0, 2), 15);
    EXPECT_EQ(c->GetTapeStationTotal(0, 1), 0);
    EXPECT_EQ(GetHklm(Key("\\BinRetest"), "BinA4"), 0);
    EXPECT_EQ(GetHklm(Key("\\BinRetest"), "OSRetestA"), 0);
    EXPECT_EQ(GetHklm(Key(), "PrevTS_A2"), 0);
    EXPECT_EQ(GetHklm(Key(), "BOH_A3"), 15);
    EXPECT_EQ(kvcount::GetHklmText(Key(), "StartLotDate"), "03/01/2026 14:30");
    EXPECT_EQ(kvcount::GetHklmText(Key(), "LastEndLotNo"), "LOT1");
    EXPECT_TRUE(printed) << "nothing was printed";

    // A run that clears the stations' counts starts the next lot with nothing on hand.
    Fill(*c, 0, 1);
    c->SetTapeStationEOH(0, 2, 15);
    c->GenerateVarianceReport(true, printed, &vision_);
    EXPECT_EQ(c->GetTapeStationBOH(0, 2), 0);
    EXPECT_EQ(GetHklm(Key(), "BOH_A3"), 0);
}

// A report that cannot be saved, or a lot number that cannot name a file, is told in a box; the
// lot is closed all the same, so the next lot's input does not lose this lot's retests.
TEST_F(CountReport, AFailedReportStillClosesTheLot)
{
    for (const char* lot : {"LOT1", "../escape", "A\\B"}) {
        SCOPED_TRACE(lot);
        std::filesystem::create_directories("Variance");
        kvtest::ScopedReadOnly readOnly("Variance");
        if (std::string(lot) == "LOT1" && !readOnly.Ok()) continue;
        auto c = Lot(0);
        c->SetEndLotInfo("M01", "CHIP-X", lot);
        Fill(*c, 0, 1);
        c->SetOSRetest(0, 5);
        dialogs_.clear();
        bool printed = true;
        c->GenerateVarianceReport(false, printed, &vision_);
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.last().caption, "CFT Variance");
        EXPECT_NE(dialogs_.last().text.find("could not be written"), std::string::npos);
        EXPECT_EQ(c->GetOSRetest(0), 0);
        EXPECT_EQ(c->GetInsertionQty(0), 0);
        EXPECT_EQ(GetHklm(Key("\\BinRetest"), "OSRetestA"), 0);
        EXPECT_FALSE(FileExists("escape.rtf"));
        EXPECT_FALSE(FileExists("Variance/LOT1.rtf"));
    }
}

// Printing: one dialog, the empty probe document, then the report jobs; `printed` is the report
// jobs' own answer, and a printer that refuses gets the caller's message 1347.
TEST_F(CountReport, PrintingReachesThePrinterOrSaysItDidNot)
{
    printersim::PrintServer printer({});
    auto c = Lot(1);
    c->SetPrintReport(true);
    Fill(*c, 0, 1);
    Fill(*c, 1, 2);
    dialogs_.answerPrinter(printer.PrinterName());
    c->RunEndOfLotReport(false, &vision_);
    ASSERT_TRUE(printer.WaitForConnections(3));
    const auto jobs = printer.Jobs();
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0], "") << "the probe";
    EXPECT_NE(jobs[1].find("Insertion A\t:  1000"), std::string::npos);
    EXPECT_NE(jobs[2].find("Insertion B\t:  2000"), std::string::npos);
    ASSERT_EQ(dialogs_.count(), 1u) << "one print dialog, no box";
    EXPECT_EQ(dialogs_.last().kind, vcl::DialogBox::kPrintDialog);
    EXPECT_TRUE(FileExists("Variance/LOT1_A.rtf") && FileExists("Variance/LOT1_B.rtf"));

    printer.SetRefuse(true);
    c->SetEndLotInfo("M01", "CHIP-X", "LOT2");
    Fill(*c, 0, 1);
    dialogs_.clear();
    dialogs_.answerPrinter(printer.PrinterName());
    c->RunEndOfLotReport(false, &vision_);
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.last().text, "Printer not available now !");
    EXPECT_EQ(dialogs_.last().caption, "CFT Variance - Printer");
    EXPECT_EQ(printer.Refused(), 1);
    EXPECT_TRUE(FileExists("Variance/LOT2_A.rtf")) << "saved all the same";

    // A printer that takes the probe and then refuses the report has not printed it.
    printersim::PrintServer probeOnly({0, false, 1, ""});
    Fill(*c, 0, 1);
    dialogs_.clear();
    dialogs_.answerPrinter(probeOnly.PrinterName());
    c->RunEndOfLotReport(false, &vision_);
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.last().text, "Printer not available now !");
    EXPECT_EQ(probeOnly.Jobs(), std::vector<std::string>{""});
    EXPECT_EQ(probeOnly.Refused(), 1);

    // A cancelled dialog prints nothing and tells nothing.
    Fill(*c, 0, 1);
    dialogs_.clear();
    dialogs_.answer(vcl::mrCancel);
    c->RunEndOfLotReport(false, &vision_);
    EXPECT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(printer.Jobs().size(), 3u);
}

// The reprint loads what was saved: on the twin machine each side whose file is there.
TEST_F(CountReport, ReprintLoadsTheSavedReports)
{
    printersim::PrintServer printer({});
    auto c = Lot(1);
    bool printed = true;
    EXPECT_FALSE(c->ReprintVarianceReport(printed)) << "nothing saved yet";
    Fill(*c, 1, 1);
    c->GenerateVarianceReport(false, printed, &vision_);
    const std::vector<AnsiString> saved = LinesOf(*editB_);
    editA_->Lines()->setText("side A as it was");
    editB_->Lines()->Clear();
    dialogs_.answerPrinter(printer.PrinterName());
    printed = false;
    EXPECT_TRUE(c->ReprintVarianceReport(printed));
    EXPECT_TRUE(printed);
    EXPECT_EQ(LinesOf(*editB_), saved);
    EXPECT_EQ(editA_->Text(), "side A as it was");
    ASSERT_TRUE(printer.WaitForConnections(2));
    EXPECT_NE(printer.Jobs()[1].find("Insertion B\t:  1000"), std::string::npos);

    auto other = Lot(0);
    std::filesystem::remove_all("Variance");
    EXPECT_FALSE(other->ReprintVarianceReport(printed)) << "the file was removed";
}

}  // namespace

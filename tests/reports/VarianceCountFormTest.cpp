#include "reports/VarianceCount.h"

#include "model/Bin.h"
#include "model/BinSorter.h"
#include "model/OtherRejectBin.h"
#include "model/OtherRejectBinSorter.h"
#include "model/TapeStation.h"
#include "platform/vcl/FormTable.h"
#include "plc/PCPLC.h"
#include "sequence/CycleDisplay.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/reports/CountFormSupport.h"
#include "tests/reports/CountFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What the form reaches, set by the test.
struct PeerState {
    int machineType = 0;
    bool loggedIn = true;
    TPCPLC* plc = nullptr;
    CBinSorter* bins = nullptr;
    COtherRejectBinSorter* others = nullptr;
    CVisionRejectBinSorter* vision = nullptr;
    std::vector<CTapeStation*> stations;
    const TCycleDisplay* display = nullptr;
};

class TestPeers : public IVarianceCountPeers {
public:
    explicit TestPeers(const PeerState& s) : s_(s) {}
    int MachineType() const override { return s_.machineType; }
    bool LoggedIn() const override { return s_.loggedIn; }
    TPCPLC* PCPLC() const override { return s_.plc; }
    CBinSorter* BinSorter() const override { return s_.bins; }
    COtherRejectBinSorter* OtherRejectBinSorter() const override { return s_.others; }
    CVisionRejectBinSorter* VisionRejectBinSorter() const override { return s_.vision; }
    CTapeStation* TapeStation(int n) const override
    {
        return n >= 1 && size_t(n) <= s_.stations.size() ? s_.stations[size_t(n - 1)] : nullptr;
    }
    vcl::TPrintDialog* PrintDialog() const override { return nullptr; }
    const TCycleDisplay* CycleDisplay() const override { return s_.display; }

private:
    const PeerState& s_;
};

class CountForm : public SoftPlcFixture {
protected:
    CountForm() : others_(400), vision_(40)
    {
        vision_.NameBins();
        for (int n = 1; n <= 12; ++n) stations_.push_back(std::make_unique<CTapeStation>(n));
        for (auto& s : stations_) state_.stations.push_back(s.get());
        state_.plc = &link_;
        state_.others = &others_;
        state_.vision = &vision_;
    }

    std::unique_ptr<TTfrmVarianceCount> Form(int machineType)
    {
        state_.machineType = machineType;
        bins_ = std::make_unique<CBinSorter>(machineType == 4 || machineType == 5 ? 256 : 128);
        state_.bins = bins_.get();
        return std::make_unique<TTfrmVarianceCount>(nullptr, std::make_unique<TestPeers>(state_));
    }

    kvtest::ScanningDialogs dialogs_;
    TPCPLC link_;
    PeerState state_;
    std::unique_ptr<CBinSorter> bins_;
    COtherRejectBinSorter others_;
    CVisionRejectBinSorter vision_;
    std::vector<std::unique_ptr<CTapeStation>> stations_;
};

// The layout of each machine type: which pages show with what captions, how the sorter bins
// are numbered, where tape stations 3 and 4 are shown.
TEST_F(CountForm, EachMachineTypeHasItsLayout)
{
    vision_.SetActivated(true);
    stations_[2]->SetCounterCurrent(33);
    const AnsiString other = "Other Output", a1 = "Vision Reject Bin  A1-A10",
                     a2 = "Vision Reject Bin A11-A20", b1 = "Vision Reject Bin B1-B10",
                     b2 = "Vision Reject Bin B11-B20", tape = "Tape Station (Accumulated Quantity)",
                     s1 = "Sorter Bin 1-64", s2 = "Sorter Bin 65-128", sa = "Sorter Bin A",
                     sb = "Sorter Bin B";
    struct Case {
        int type;
        std::vector<AnsiString> tabs;
        const char* bin65;
        const char* bin128;
        const char* bin129;
        const char* ts3;
        const char* ts7;
        bool sideBTape;
    };
    const std::vector<Case> cases = {
        {0, {other, a1, a2, tape, s1, s2}, "65 :", "128 :", "129 :", "33", "0", false},
        {1, {other, a1, a2, b1, b2, tape, sa, sb}, "1 :", "64 :", "129 :", "0", "33", true},
        {2, {other, a1, a2, b1, b2, tape, sa, sb}, "1 :", "64 :", "129 :", "33", "0", false},
        {3,
         {other, "Vision Reject Bin 1-10", "Vision Reject Bin 11-20", "Vision Reject Bin 21-30",
          "Vision Reject Bin 31-40", tape, s1, s2},
         "65 :",
         "128 :",
         "129 :",
         "33",
         "0",
         false},
        {4,
         {other, a1, a2, tape, s1, s2, "Sorter Bin 129-192", "Sorter Bin 193-256"},
         "65 :",
         "128 :",
         "129 :",
         "33",
         "0",
         false},
        {5, {other, a1, a2, tape, sa, sa, sb, sb}, "65 :", "128 :", "1 :", "33", "0", true},
        {9, {other, a1, a2, tape, s1, s2}, "65 :", "128 :", "129 :", "33", "0", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        auto f = Form(k.type);
        EXPECT_EQ(f->VarianceCount != nullptr, k.type <= 5);
        EXPECT_EQ(kvtest::ShownTabs(*f), k.tabs);
        EXPECT_EQ(f->lblBin[64]->Caption(), k.bin65);
        EXPECT_EQ(f->lblBin[127]->Caption(), k.bin128);
        EXPECT_EQ(f->lblBin[128]->Caption(), k.bin129);
        EXPECT_EQ(f->edtTS[2]->Text(), k.ts3);
        EXPECT_EQ(f->edtTS[6]->Text(), k.ts7);
        EXPECT_EQ(f->grpTapeCount2->Visible(), k.sideBTape);
        EXPECT_TRUE(f->grpOutput2->Visible() && f->edtInsertionB->Visible());
        EXPECT_EQ(f->lblVisionReject[0]->Caption(), "V001");
        EXPECT_EQ(f->lblVisionReject[20]->Caption(), "V021");
        if (k.type == 5) {
            EXPECT_EQ(f->lblBin[255]->Caption(), "128 :");
        }
        f->FormDestroy(f.get());
        EXPECT_EQ(f->VarianceCount, nullptr);
    }

    // The test-reject-bin retest hides the first two sorter pages; no vision-reject page shows
    // while the bins are not in use, and their labels keep the design's captions.
    bins_->SetActivateTestRejectBinRetest(true);
    vision_.SetActivated(false);
    state_.machineType = 4;
    TTfrmVarianceCount f(nullptr, std::make_unique<TestPeers>(state_));
    EXPECT_EQ(kvtest::ShownTabs(f),
              (std::vector<AnsiString>{other, tape, "Sorter Bin 129-192", "Sorter Bin 193-256"}));
    EXPECT_EQ(f.lblVisionReject[0]->Caption(), "Vision Reject Bin A1");
}

// The form as its design table: the names and captions the operators' screens and the rest of
// the program rely on.
TEST_F(CountForm, TheDumpedFormIsItsDesign)
{
    auto f = Form(0);
    const std::string dump = vcl::DumpForm(*f);
    for (const char* row :
         {"TwButton btnClose in pnlTop", "TButton btnReprint in pnlTop",
          "TEdit edtQABinA in pnlQABinA", "TButton btnQARestestA in pnlQABinA",
          "TButton btnOSRejectRestestA", "TButton btnOSRejectRetestB", "TLabel lblClearBinTurretA",
          "TButton btnVisionB20Retest", "TEdit edtVisionRejectBinB20",
          "TStaticText lblBin256Qty in GroupBox3", "TButton btnResetBin129 in GroupBox2",
          "TEdit edtEmptyPocket12 in grpTapeCount2", "TRichEdit vSummary2 in tabSummary",
          "TTabSheet tsSorterBin193to256 in PageControl1"})
        EXPECT_NE(dump.find(row), std::string::npos) << row;
    for (const char* caption :
         {"\"Clear Bin Turret  A\"", "\"Top Vision Reject A \"", "\"Vision Reject Bin B20\"",
          "\"65 :\"", "\"Close Form\"", "\"Reprint Report\"", "\"Input and Output Count\""})
        EXPECT_NE(dump.find(caption), std::string::npos) << caption;
}

// The resize rule: minimised unless someone is logged in and the count is in use; then the
// vision-reject captions are refreshed when the bins are in use.
TEST_F(CountForm, TheResizeRuleKeepsTheFormMinimised)
{
    struct Case {
        bool loggedIn, activate, vision;
        bool minimised;
        const char* caption;  // lblVisionRejectA1 afterwards
    };
    const Case cases[] = {{false, true, true, true, "old"},
                          {true, false, true, true, "old"},
                          {true, true, false, false, "old"},
                          {true, true, true, false, "V001"}};
    auto f = Form(0);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.loggedIn) + std::to_string(k.activate) +
                     std::to_string(k.vision));
        state_.loggedIn = k.loggedIn;
        f->VarianceCount->SetActivateCFT(k.activate);
        vision_.SetActivated(k.vision);
        f->lblVisionReject[0]->setCaption("old");
        f->setWindowState(vcl::wsNormal);
        f->FormResize(f.get());
        EXPECT_EQ(f->WindowState() == vcl::wsMinimized, k.minimised);
        EXPECT_EQ(f->lblVisionReject[0]->Caption(), k.caption);
    }
    vcl::TCloseAction action = vcl::caHide;
    f->FormClose(f.get(), action);
    EXPECT_EQ(action, vcl::caMinimize);
}

// The counters' hints name the bins that mirror them, as the bins are named at the moment.
TEST_F(CountForm, HintsNameTheMirroringBins)
{
    auto f = Form(0);
    others_.GetBin(103)->SetBinName("OS-A");
    others_.GetBin(303)->SetBinName("OS-B");
    vcl::TEdit* osA = f->find<vcl::TEdit>("edtOSRejectBinA");
    vcl::TEdit* osB = f->find<vcl::TEdit>("edtOSRejectBinB");
    osA->OnMouseMove(osA, {}, 1, 1);
    osB->OnMouseMove(osB, {}, 1, 1);
    EXPECT_EQ(osA->Hint(), "OS-A");
    EXPECT_TRUE(osA->ShowHint());
    EXPECT_EQ(osB->Hint(), "OS-B");
    vcl::TEdit* a10 = f->find<vcl::TEdit>("edtVisionRejectBinA10");
    a10->OnMouseMove(a10, {}, 1, 1);
    EXPECT_EQ(a10->Hint(), "V010");
    EXPECT_FALSE(f->find<vcl::TEdit>("edtVisionRejectBinA11")->OnMouseMove);
    EXPECT_FALSE(f->find<vcl::TEdit>("edtVisionRejectBinB1")->OnMouseMove);

    vision_.GetBin(21)->SetBinName("Bin twenty-one");
    f->ShowVisionRejectBinNames();
    EXPECT_EQ(f->lblVisionReject[20]->Caption(), "Bin twenty-one");
}

// A bin's reset: the question names the bin as the operators know it, the soft PLC gets the
// machine-wide number, the engine the side and index the bin is counted under.
TEST_F(CountForm, ResettingABinMovesItsOutputToRetest)
{
    struct Case {
        int type, bin;
        const char* label;
        unsigned side, index;
    };
    const Case cases[] = {
        {1, 1, "A1", 0, 0},       {0, 1, "1", 0, 0},       {1, 64, "A64", 0, 63},
        {1, 65, "B1", 1, 0},      {1, 128, "B64", 1, 63},  {2, 128, "B64", 0, 127},
        {5, 128, "A128", 0, 127}, {0, 128, "128", 0, 127}, {4, 129, "129", 0, 128},
        {5, 129, "B1", 0, 128},   {5, 193, "B65", 0, 192}, {5, 256, "B128", 0, 255}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.type) + "/" + std::to_string(k.bin));
        {
            // Each machine starts with its bins and their retest totals empty.
            TRegistry reg;
            reg.setRootKey(HKEY_LOCAL_MACHINE);
            reg.DeleteKey(CCFTVarianceCount::RegistryKey);
            reg.DeleteKey(CBin::RegistryKey);
        }
        auto f = Form(k.type);
        bins_->GetBin(unsigned(k.bin))->SetCurrentCounter(12);
        f->VarianceCount->UpdateSortBinVariance(k.side, k.index, 12);
        bins_->GetBin(unsigned(k.bin))->SetCurrentCounter(15);  // three more since the refresh
        Sim("LOG CLEAR");
        dialogs_.clear();
        dialogs_.answer(vcl::IDYES);
        f->btnResetBin[size_t(k.bin - 1)]->Click();
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.last().text,
                  "Are you sure want to reset Bin " + std::string(k.label) + " quantity ?");
        Scans(1);
        EXPECT_EQ(LogCount("MAILBOX US " + std::to_string(k.bin)), 1u);
        EXPECT_EQ(f->VarianceCount->GetSortBinRetest(k.side, k.index), 12);
        EXPECT_EQ(f->lblBinQty[size_t(k.bin - 1)]->Caption(), "3");
    }

    // No: nothing is sent. A mailbox still holding a command: the link's box once, no change.
    auto f = Form(0);
    bins_->GetBin(5)->SetCurrentCounter(8);
    f->VarianceCount->UpdateSortBinVariance(0, 4, 8);
    Sim("LOG CLEAR");
    dialogs_.clear();
    dialogs_.answer(vcl::IDNO);
    f->btnResetBin[4]->Click();
    Scans(1);
    EXPECT_EQ(Log().size(), 0u);
    Sim("MAILBOX BUSY");
    Set("DB9.DBW12", 7);  // an earlier command the PLC has not taken
    dialogs_.answer(vcl::IDYES);
    f->lblBinQty[4]->setCaption("8");
    f->btnResetBin[4]->Click();
    ASSERT_EQ(dialogs_.count(), 3u);
    EXPECT_EQ(dialogs_.last().text, "Send command unsuccessful !");
    EXPECT_EQ(dialogs_.last().caption, "Manual Mode");
    EXPECT_EQ(f->VarianceCount->GetSortBinRetest(0, 4), 0);
    EXPECT_EQ(f->lblBinQty[4]->Caption(), "8");
}

// Every "Other Output" retest takes its own DB12 word and hands the units to its engine total
// and to the other-reject bin that mirrors the counter; no other word changes.
TEST_F(CountForm, EachRetestTakesItsOwnCounter)
{
    struct Case {
        const char* button;
        int word;  // DB12 byte address
        unsigned otherBin;
        std::function<int(const CCFTVarianceCount&)> total;
    };
    const std::vector<Case> cases = {
        {"btnQARestestA", 340, 104, [](auto& c) { return c.GetQARetest(0); }},
        {"btnQARestestB", 368, 304, [](auto& c) { return c.GetQARetest(1); }},
        {"btnOSRejectRestestA", 336, 103, [](auto& c) { return c.GetOSRetest(0); }},
        {"btnOSRejectRetestB", 338, 303, [](auto& c) { return c.GetOSRetest(1); }},
        {"btnClearBinTurretRetestA", 328, 99, [](auto& c) { return c.GetCBTurretRetest(0); }},
        {"btnClearBinClamperRetestB", 334, 300, [](auto& c) { return c.GetCBClamperRetest(1); }},
        {"btnVisionTopRetestB", 370, 220, [](auto& c) { return c.GetVisionRetest(1, 0); }},
        {"btnVision3Dor5SRetestA", 344, 40, [](auto& c) { return c.GetVisionRetest(0, 1); }},
        {"btnVisionBottomRetestA", 346, 10, [](auto& c) { return c.GetVisionRetest(0, 2); }},
        {"btnTurretRetestB", 814, 301, [](auto& c) { return c.GetTurretRetest(1, 0); }},
        {"btnTurnTableRetestA", 816, 102, [](auto& c) { return c.GetTurretRetest(0, 1); }},
    };
    auto f = Form(0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button);
        for (int at = 328; at <= 374; at += 2) Set("DB12.DBW" + std::to_string(at), 100 + at);
        for (int at = 812; at <= 818; at += 2) Set("DB12.DBW" + std::to_string(at), 100 + at);
        auto before = S7Bytes(12);
        const int units = 100 + k.word;
        const int retestBefore = others_.GetBin(k.otherBin)->RetestAccumulatedCounter;
        const int totalBefore = k.total(*f->VarianceCount);
        dialogs_.answer(vcl::IDYES);
        f->find<vcl::TButton>(k.button)->Click();
        before[size_t(k.word)] = before[size_t(k.word) + 1] = 0;
        EXPECT_EQ(S7Bytes(12), before);
        EXPECT_EQ(k.total(*f->VarianceCount), totalBefore + units);
        EXPECT_EQ(others_.GetBin(k.otherBin)->RetestAccumulatedCounter, retestBefore + units);
    }
}

// While the question is open the soft PLC goes on counting: the units it counted up to the clear
// are retested, what it counts after stays in the word, and the neighbours keep theirs. A clear
// that fails changes nothing.
TEST_F(CountForm, ARetestKeepsWhatThePlcCountsMeanwhile)
{
    auto f = Form(0);
    Set("DB12.DBW336", 4);
    Set("DB12.DBW338", 50);
    f->VarianceCount->SetOSRejectQty(0, 4);  // the worker's last reading
    others_.GetBin(103)->SetCurrentCounter(4);
    Sim("COUNT DB12.DBW336");
    Sim("COUNT DB12.DBW338 2");
    dialogs_.whileOpen = [&] { Scans(6); };
    dialogs_.answer(vcl::IDYES);
    f->find<vcl::TButton>("btnOSRejectRestestA")->Click();
    dialogs_.whileOpen = nullptr;
    EXPECT_EQ(f->VarianceCount->GetOSRetest(0), 10);
    EXPECT_EQ(f->VarianceCount->GetOSRejectQty(0), 0);
    COtherRejectBin* bin = others_.GetBin(103);
    EXPECT_EQ(bin->RetestAccumulatedCounter, 10);
    EXPECT_EQ(Get("DB12.DBW336"), 0);
    EXPECT_EQ(Get("DB12.DBW338"), 53);
    Scans(4);
    EXPECT_EQ(Get("DB12.DBW336"), 4) << "counting on from the clear";
    bin->SetCurrentCounter(4);  // the worker's next reading
    EXPECT_EQ(bin->GetTotal(), 14) << "the bin keeps every unit it counted";

    Sim("FAULT DB12 UNWRITABLE");
    dialogs_.clear();
    dialogs_.answer(vcl::IDYES);
    f->find<vcl::TButton>("btnOSRejectRestestA")->Click();
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.last().text, "Fail to clear O/S Bin Qty A!");
    EXPECT_EQ(dialogs_.last().caption, "Clear Bin - OS Bin Qty A");
    EXPECT_EQ(f->VarianceCount->GetOSRetest(0), 10);
    EXPECT_EQ(bin->RetestAccumulatedCounter, 10);
    Sim("FAULT CLEAR");
    EXPECT_EQ(Get("DB12.DBW336"), 4);
}

// A vision-reject bin's retest names the bin as it is called now and works on the side's own
// number; a failed clear says so under the bin's name.
TEST_F(CountForm, AVisionRejectBinRetestNamesItsBin)
{
    auto f = Form(3);
    const int word = 1700 + 2 * (20 + 3 - 1);  // B3
    Set("DB12.DBW" + std::to_string(word), 9);
    Set("DB12.DBW1704", 5);  // A3
    dialogs_.answer(vcl::IDYES);
    f->find<vcl::TButton>("btnVisionB3Retest")->Click();
    EXPECT_EQ(dialogs_.last().text, "Are you sure want to retest V023 ?");
    EXPECT_EQ(f->VarianceCount->GetVisionRejectBinRetest(1, 3), 9);
    EXPECT_EQ(f->VarianceCount->GetVisionRejectBinRetest(0, 3), 0);
    EXPECT_EQ(vision_.GetBin(23)->RetestAccumulatedCounter, 9);
    EXPECT_EQ(Get("DB12.DBW" + std::to_string(word)), 0);
    EXPECT_EQ(Get("DB12.DBW1704"), 5);

    dialogs_.answer(vcl::IDNO);
    f->find<vcl::TButton>("btnVisionA3Retest")->Click();
    EXPECT_EQ(Get("DB12.DBW1704"), 5) << "No: nothing cleared";

    Sim("FAULT DB12 UNREADABLE");
    dialogs_.clear();
    dialogs_.answer(vcl::IDYES);
    f->find<vcl::TButton>("btnVisionB3Retest")->Click();
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.last().text, "Fail to clear V023 !");
    EXPECT_EQ(dialogs_.last().caption, "Clear Bin -V023");
}

// The refresh shows what the worker cycle left for the count screen, each count in its own edit.
TEST_F(CountForm, TheRefreshShowsTheCyclesCounts)
{
    auto f = Form(1);
    TCycleDisplay d;
    state_.display = &d;
    d.edtInsertion[1] = "500";
    d.RejectPlaceEdit[10] = "7";  // QA B
    d.RejectPlaceEdit[0] = "3";   // clear-bin turret A
    d.TurretRetestEdit[3] = "2";  // turntable B
    d.edtTS[6] = "44";
    d.edtVisionRejectBin[39] = "6";
    d.lblBinQty[255] = "-3";
    f->RefreshCounts();
    EXPECT_EQ(f->edtInsertionB->Text(), "500");
    EXPECT_EQ(f->find<vcl::TEdit>("edtQABinB")->Text(), "7");
    EXPECT_EQ(f->find<vcl::TEdit>("edtClearBinTurretA")->Text(), "3");
    EXPECT_EQ(f->find<vcl::TEdit>("edtTurnTableRetestB")->Text(), "2");
    EXPECT_EQ(f->edtTS[6]->Text(), "44");
    EXPECT_EQ(f->find<vcl::TEdit>("edtVisionRejectBinB20")->Text(), "6");
    EXPECT_EQ(f->lblBinQty[255]->Caption(), "-3");
    EXPECT_EQ(f->edtInsertionA->Text(), "") << "nothing handed over yet";
    state_.display = nullptr;
}

// Reprint: printing off, or nothing to reprint, each has its message.
TEST_F(CountForm, ReprintTellsWhyItCannot)
{
    auto f = Form(0);
    f->VarianceCount->SetPrintReport(false);
    f->btnReprint->Click();
    EXPECT_EQ(dialogs_.last().text, "Printing function has been diabled!");
    f->VarianceCount->SetPrintReport(true);
    f->btnReprint->Click();
    EXPECT_EQ(dialogs_.last().text, "Previous lot report not available for reprint");
}

}  // namespace

// The tape reel setup on imported master data: tape station 1's Microscan and the reel changer
// on ptys, the start-lot form's pending setup filled by the dialog, cleared and published.
#include "app/bindings/TapeProgramBindings.h"
#include "core/GlobalVariable.h"
#include "links/scan/Barcode.h"
#include "links/scan/Scanner.h"
#include "model/CreateNewLot.h"
#include "platform/rtl/Files.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ComCtrls.h"
#include "sim/arc/ArcSim.h"
#include "sim/reelscanner/ReelScannerSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"
#include "tests/ui/lot/MasterDataSupport.h"
#include "ui/lot/StartLot.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The label of the imported sub-type: product P-100, 3000 units, group G1.
constexpr const char* kLabel = "XP-100Q3000GG1S001,L42,B7";

// Every test drives the real scanner, dialog and form code, with simulators on the far ends of two
// ptys standing in for the hardware. The constructor wires everything for tape station 1. A test
// scripts the modal dialog first, then starts the setup through the form, and reads the result
// from the form's Station arrays, the settings, the recorded boxes and the simulators' logs.
class ReelSetup : public kvtest::MasterDataFixture {
protected:
    ReelSetup()
        : reader_(readerPty_.FarFd(), reelscansim::ReelScanner::Kind::Microscan),
          arc_(arcPty_.FarFd())
    {
        fs::copy_file(kvtest::SourceDir() + "/tests/ui/fixtures/recipe/OneRow.txt",
                      "DB/_DeviceRecipe.txt", fs::copy_options::overwrite_existing);
        EXPECT_TRUE(TfrmCreateNewLot(nullptr).ImportDeviceRecipe());
        const std::string reader = readerPty_.DevicePath(), arc = arcPty_.DevicePath();
        // Must be in place before the ports are opened below: COM4 leads to the reader's pty,
        // COM15 to the reel changer's, and any other number to an empty path. The paths are
        // captured by value because the resolver outlives this constructor.
        serial::SetComDeviceResolver([reader, arc](unsigned n) {
            return n == 4 ? reader : n == 15 ? arc : std::string();
        });
        // Stations 4 to 6 are not activated here, and the station choice test relies on that for
        // its refusals.
        settings_.ActivatedTS1 = settings_.ActivatedTS2 = settings_.ActivatedTS3 = true;
        settings_.ActivateScanner1 = true;
        settings_.TapeScannerType = 1;
        settings_.ScanRate = 200;
        settings_.TapeLabelProductNoLine = "P-100";
        // These defaults differ on purpose from the 50 and 40 a successful setup gives, so a test
        // can tell a cleared station from a filled one.
        settings_.DefaultLeader = 7;
        settings_.DefaultTrailer = 8;
        TapeStationSetup setup;
        setup.Port = "COM4";
        setup.TapeScannerType = 1;
        EXPECT_TRUE(scanner_.SetupTapeStationScanner(1, setup));
        scanner_.Processor(1)->CommandPause = {};
        EXPECT_TRUE(scanner_.OpenReelChangerPort("COM15", 9600, 4, 0, 0));
        EXPECT_EQ(reader_.Execute(std::string("LABEL ") + kLabel), "OK");
        form_.Settings = &settings_;
        // Tests that load the lot from the label blank this first; otherwise finding DEV-A
        // afterwards would prove nothing.
        form_.txtEditChipType->setText("DEV-A");
        form_.OptionBoxes[controlfile::ScanOption]->setChecked(true);
        // The globals point at members of this fixture, so the destructor has to reset them before
        // those members go.
        frmScanner = &scanner_;
        frmBarcode = &dialog_;
        dialogs_.setDefaultAnswer(vcl::IDNO);  // no rescan unless a test asks for one
    }
    ~ReelSetup() override
    {
        // This body runs before any member is destroyed, so the globals never point at a dead form
        // and the reel changer's connection closes while its simulator and pty still exist.
        frmScanner = nullptr;
        frmBarcode = nullptr;
        scanner_.CommARC1->CloseConnection();
        serial::SetComDeviceResolver({});
    }
    // The operator picks the tape item (0 "Tape6" .. 5 "Tape1") and presses OK.
    void PickAndConfirm(int item)
    {
        // Has to be registered before the form shows the dialog. The handler stays in force for
        // later showings, even after dialogs_.clear(), until another one is registered for the
        // same name; hence the item is captured by value.
        dialogs_.onModal("frmBarcode", [item](vcl::TForm& f) {
            auto& d = static_cast<TfrmBarcode&>(f);
            d.rgTapeSelection->setItemIndex(item);
            d.btnOKClick(nullptr);
        });
    }
    // The dialog. The station's reader thread records the label before it lets the dialog go
    // on; its log line, its last step, waits for this thread's event loop.
    int RunSetup()
    {
        return Scan([this] { return form_.ShowReelSetup(false); }, kLabel);
    }
    // Runs one setup and returns its modal result, checking on the way that exactly one label was
    // scanned and that it was the expected one. The label is checked even when the setup itself is
    // refused.
    int Scan(const std::function<int()>& setup, const std::string& label)
    {
        CBarcodeGUI* p = scanner_.Processor(1);
        // Emptied so that a label left by an earlier scan in the same test cannot pass the check
        // below.
        p->SetScannedLabelData("");
        // Counted before the setup starts, because the new line may already arrive while the
        // dialog is running.
        const std::size_t lines = ScannedLines();
        const int result = setup();
        EXPECT_EQ(p->ScannedData(), label);
        // Spinning keeps this thread's event loop alive, which a plain blocking wait would not.
        // Returning without the wait could let a late line fall into the next call's count.
        EXPECT_TRUE(kvtest::SpinUntil([&] { return ScannedLines() == lines + 1; }));
        return result;
    }
    std::size_t ScannedLines() const
    {
        const std::string log = scanner_.txtREScanner->Lines()->Text();
        std::size_t n = 0;
        // Stepping one past each hit keeps find from returning the same one again. With markers at
        // 0 and 40 the searches start at 0, 1 and 41, the last finds nothing, and the count is 2.
        for (std::size_t at = 0; (at = log.find("(Label Scanned @", at)) != std::string::npos; ++at)
            ++n;
        return n;
    }
    // The reel changer's boxes, in order.
    std::vector<AnsiString> Texts() const
    {
        std::vector<AnsiString> out;
        for (const vcl::DialogBox& b : dialogs_.boxes())
            if (b.caption == "Start Lot - ARC New Reel") out.push_back(b.text);
        return out;
    }

    // Declaration order matters: the ptys come first because both simulators are built on their
    // descriptors. Destruction runs backwards, so the form, dialog and scanner go before the
    // simulators and ptys they talk to.
    kvtest::PtyPair readerPty_, arcPty_;
    reelscansim::ReelScanner reader_;
    arcsim::ArcSim arc_;
    TGlobalVariable settings_;
    TfrmScanner scanner_{nullptr};
    TfrmBarcode dialog_{nullptr};
    TfrmStartLot form_{nullptr};
};

TEST_F(ReelSetup, WithoutTheReelChangerTheScannedReelSetsUpTheStation)
{
    PickAndConfirm(5);
    EXPECT_EQ(RunSetup(), vcl::mrOk);
    EXPECT_EQ(form_.StationBauNo[1], "P-100");
    EXPECT_EQ(form_.StationGroup[1], "G1");
    EXPECT_EQ(form_.StationQty[1], "3000");
    EXPECT_EQ(form_.StationReelQty[1], 3000);
    // The leader and trailer are not the 7 and 8 of the settings; those apply to a cleared
    // station.
    EXPECT_EQ(form_.StationLeader[1], 50);
    EXPECT_EQ(form_.StationTrailer[1], 40);
    EXPECT_EQ(form_.StationMCResult[1][1], 3);
    EXPECT_EQ(form_.StationMCResult[1][10], 99);
    EXPECT_TRUE(form_.StationCleared[1]);
    // The labels count from 0 and the Station arrays from 1, so lblTape[0] belongs to station 1.
    EXPECT_EQ(form_.lblTape[0]->Color(), vcl::clLime);
    EXPECT_TRUE(settings_.TS1NewReel);
    CBarcodeGUI* p = scanner_.Processor(1);
    EXPECT_TRUE(p->IsEnabled());
    EXPECT_EQ(p->ScanIntervalQty(), 200u);
    EXPECT_EQ(p->ScanExpireQty(), 15u);
    auto* match = dynamic_cast<ILabelInfo*>(p->GetMatchLabel());
    // Stops the test here, since the next lines dereference the pointer; the cast gives null when
    // there is no match label or it lacks this interface.
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->GetProductNo(), "P-100");
    EXPECT_EQ(match->GetLotID(), "L42");
    EXPECT_TRUE(arc_.Log().empty()) << "no new-reel frame without the reel changer";
}

TEST_F(ReelSetup, ARefusedScanRateKeepsTheStationsTimingAndIsLogged)
{
    scanner_.CurrentLot = [] { return std::make_pair(AnsiString("L1"), AnsiString("T1")); };
    settings_.ScanRate = 50;  // below what the processor takes
    PickAndConfirm(5);
    // A refused rate does not fail the setup: the dialog still ends with OK, and only the log
    // tells of it.
    EXPECT_EQ(RunSetup(), vcl::mrOk);
    EXPECT_EQ(scanner_.Processor(1)->ScanIntervalQty(), 200u);
    const std::string log = rtl::ReadWholeFile(rtl::NativePath(scanner_.ScannerLogFile()));
    EXPECT_NE(log.find("Tape 1 : ScanRate 50 refused, scan timing kept"), std::string::npos) << log;
}

TEST_F(ReelSetup, LoadingFromTheLabelFillsTheLotOrEndsTheDialog)
{
    form_.txtEditChipType->setText("");
    PickAndConfirm(5);
    EXPECT_EQ(Scan([this] { return form_.ShowReelSetup(true); }, kLabel), vcl::mrOk);
    EXPECT_EQ(form_.txtEditChipType->Text(), "DEV-A");
    EXPECT_EQ(form_.txtEditControlFile->Text(), "#AL#T1");
    EXPECT_EQ(form_.txtEditLotStTesterNo1TestFile->Text(), "NA");
    EXPECT_EQ(form_.StationReelQty[1], 3000);

    const char* other = "XP-999Q3000GG1S001,L42,B7";
    // Product P-999 has no chip type in the imported data. The reader still delivers the label, so
    // Scan's own checks hold while the dialog ends with cancel.
    ASSERT_EQ(reader_.Execute(std::string("LABEL ") + other), "OK");
    form_.txtEditChipType->setText("");
    EXPECT_EQ(Scan([this] { return form_.ShowReelSetup(true); }, other), vcl::mrCancel);
    const auto boxes = dialogs_.boxes();
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const vcl::DialogBox& b) {
        return b.text == "Cannot find ChipType !" && b.caption == "Start Lot - Cant Find ChipType";
    }));
    EXPECT_EQ(form_.txtEditChipType->Text(), "");
}

TEST_F(ReelSetup, TheReelChangersAnswerDecidesTheSetup)
{
    settings_.ActivateARC = true;
    PickAndConfirm(5);
    EXPECT_EQ(RunSetup(), vcl::mrOk) << "status 00";
    ASSERT_FALSE(arc_.Log().empty());
    // The frame carries product, leader and trailer, the same 50 and 40 the form keeps for the
    // station.
    EXPECT_EQ(arc_.Log()[0], "FRAME P-100;50;40");
    EXPECT_EQ(scanner_.Processor(1)->ScanIntervalQty(), 0u) << "the reel changer scans";

    // The first run filled station 1, so it is emptied and the cleared flags are reset; only then
    // do the checks below show that a refused setup stores nothing and marks nothing. Clearing the
    // boxes leaves Texts() with those of the second run alone.
    form_.ClearTapeStation(1);
    form_.StationCleared.fill(false);
    dialogs_.clear();
    ASSERT_EQ(arc_.Execute("STATUS 01"), "OK");
    EXPECT_EQ(RunSetup(), vcl::mrCancel) << "the dialog stays open; nobody closes";
    EXPECT_EQ(Texts(), (std::vector<AnsiString>{
                           "ARC New Reel Command Not Acknowledged, ARC not receive Barcode Data!",
                           "Fail to send ARC New Reel Command!"}));
    EXPECT_TRUE(form_.StationBauNo[1].empty());
    EXPECT_FALSE(form_.StationCleared[1]);
    const AnsiString log = scanner_.txtREScanner->Lines()->Text();
    EXPECT_NE(log.find(" @# : Fail to send ARC New Reel Command!"), std::string::npos) << log;
}

TEST_F(ReelSetup, ASilentReelChangerTimesOutOnItsClock)
{
    settings_.ActivateARC = true;
    // Time passes only when the ticker advances it, so the timeout comes without a real wait. The
    // clock is declared before the thread that uses it and the thread is joined before the clock
    // goes.
    rtl::FakeClock clock;
    scanner_.CommARC1->SetClock(clock);
    dialog_.Clock = &clock;
    ASSERT_EQ(arc_.Execute("DROP ALL"), "OK");
    std::atomic<bool> done{false};
    // A separate thread is needed because RunSetup keeps this one busy until the dialog ends. No
    // ASSERT may stand between here and the join: it would return early and destroy a joinable
    // thread, which terminates the program.
    std::thread ticker([&] {
        while (!done) {
            clock.Advance(std::chrono::milliseconds(250));
            std::this_thread::yield();
        }
    });
    PickAndConfirm(5);
    const int result = RunSetup();
    done = true;
    ticker.join();
    EXPECT_EQ(result, vcl::mrCancel);
    EXPECT_EQ(Texts(), (std::vector<AnsiString>{"ARC New Reel Command Timeout!",
                                                "Fail to send ARC New Reel Command!"}));
    EXPECT_TRUE(form_.StationBauNo[1].empty());
}

TEST_F(ReelSetup, StationChoiceFollowsActivationAndTheDualLotSide)
{
    struct Case {
        int item;
        const char* side;
        bool refused;
    };
    dialog_.Links.Settings = &settings_;
    // The station is 6 minus the item. With no side set, stations 1 to 3 are accepted and 4 and 6
    // refused as not activated. Side B refuses station 1 but takes 3, and side A refuses 3.
    for (const Case& c :
         {Case{5, "", false}, Case{4, "", false}, Case{3, "", false}, Case{2, "", true},
          Case{5, "B", true}, Case{3, "B", false}, Case{3, "A", true}, Case{0, "", true}}) {
        dialog_.Links.DualLotSide = [s = c.side] { return AnsiString(s); };
        dialogs_.clear();
        // Deselecting first makes each case a fresh choice, which matters where item 3 comes twice
        // running, accepted for side B and then refused for side A.
        dialog_.rgTapeSelection->setItemIndex(-1);
        dialog_.rgTapeSelection->setItemIndex(c.item);
        const AnsiString station = std::to_string(6 - c.item);
        EXPECT_EQ(dialog_.rgTapeSelection->ItemIndex(), c.refused ? -1 : c.item)
            << station << " " << c.side;
        if (c.refused) {
            ASSERT_EQ(dialogs_.count(), 1u);
            EXPECT_EQ(dialogs_.last().text, "Tape" + station + " Not Activated !");
            EXPECT_EQ(dialogs_.last().caption, "frmBarcode->TapeStationSelect");
        }
    }
    dialog_.rgTapeSelection->setItemIndex(-1);
    dialogs_.clear();
    dialog_.btnOKClick(nullptr);
    EXPECT_EQ(dialogs_.last().text, "No valid tape selected !");
}

TEST_F(ReelSetup, AbortReelClearsTheChosenStationOnlyOnOk)
{
    form_.StationBauNo[1] = "P-100";
    form_.StationLeader[1] = 50;
    form_.MCResult9999 = [] { return true; };
    // Cancel has to come first: it must leave P-100 in place, and the OK pass then wipes it. The
    // checks after the loop therefore describe the state OK leaves behind.
    for (int answer : {vcl::IDCANCEL, vcl::IDOK}) {
        dialogs_.answer(answer);
        dialogs_.onModal("frmBarcode", [](vcl::TForm& f) {
            auto& d = static_cast<TfrmBarcode&>(f);
            d.rgTapeSelection->setItemIndex(5);
            d.btnAbortReelClick(nullptr);
        });
        // The dialog ends with OK whichever way the question is answered, so only the station's
        // data tells the two apart.
        EXPECT_EQ(form_.ShowReelSetup(false), vcl::mrOk);
        EXPECT_EQ(form_.StationBauNo[1].empty(), answer == vcl::IDOK);
    }
    EXPECT_EQ(form_.StationLeader[1], 7) << "the tape-setting default";
    EXPECT_EQ(form_.StationTrailer[1], 8);
    EXPECT_EQ(form_.StationMCResult[1][4], 9999);
    EXPECT_EQ(form_.lblTape[0]->Color(), vcl::clSilver);
    EXPECT_TRUE(form_.StationCleared[1]);
}

TEST_F(ReelSetup, PublishingWritesAllSixStationsAndAClearedOneGoesEmpty)
{
    PickAndConfirm(5);
    ASSERT_EQ(RunSetup(), vcl::mrOk);
    // The old product is put both in the form and in the published settings, so an empty
    // Tape2ScanLotNo shows that publishing overwrites a cleared station instead of skipping it.
    form_.StationBauNo[2] = "OLD";
    settings_.Tape2ScanLotNo = "OLD";
    form_.ClearTapeStation(2);
    form_.UpdateMainFormTapeLabels();
    EXPECT_EQ(settings_.Tape1ScanLotNo, "P-100");
    EXPECT_EQ(settings_.Tape1SizeSet, 3000);
    EXPECT_EQ(settings_.MCBinForTape1MCResult1, 3);
    EXPECT_EQ(settings_.Tape2ScanLotNo, "");
    EXPECT_EQ(settings_.Tape2LeaderSet, 7);
    form_.ShowTapeStationStates();
    EXPECT_EQ(form_.lblTape[0]->Color(), vcl::clLime);
    EXPECT_EQ(form_.lblTape[1]->Color(), vcl::clSilver);
    EXPECT_TRUE(scanner_.Processor(1)->IsEnabled());
}

TEST_F(ReelSetup, AStationChangeTakesTheRunningLotAndClearsByDoubleClick)
{
    // Only the published settings hold the running lot at first; the station change copies it into
    // the form's pending arrays, even though the dialog is then cancelled.
    settings_.Tape3ScanLotNo = "RUN-3";
    settings_.Tape3SizeSet = 500;
    settings_.MCBinForTape3MCResult2 = 5;
    form_.ShowTapeStationStates();
    form_.lblTapeDblClick(3);
    EXPECT_EQ(dialogs_.count(), 0u) << "no station change: nothing happens";
    dialogs_.onModal("frmBarcode", [](vcl::TForm&) {});  // the operator cancels
    form_.btnChangeStationClick(nullptr);
    EXPECT_EQ(form_.StartLotMode, 1);
    EXPECT_EQ(form_.StationBauNo[3], "RUN-3");
    EXPECT_EQ(form_.StationReelQty[3], 500);
    EXPECT_EQ(form_.StationMCResult[3][2], 5);
    EXPECT_EQ(dialogs_.last().caption, "Barcode - ChipType Selection");
    EXPECT_TRUE(form_.btnOK->Enabled());
    dialogs_.answer(vcl::IDOK);
    // The argument is the station number, not the index into lblTape. The same double click did
    // nothing above, before the station change had begun.
    form_.lblTapeDblClick(3);
    EXPECT_EQ(dialogs_.last().caption, "Start Lot - Clear Tape Station3");
    EXPECT_EQ(dialogs_.last().text, "Are you sure want to clear Tape Station No 3 ?");
    EXPECT_TRUE(form_.StationBauNo[3].empty());
    EXPECT_TRUE(form_.StationCleared[3]);
}

// New Lot with "Load From Scanner" in the program's wiring: the tape reel setup dialog opens in
// load-from-label mode and fills the lot from the scanned label, then the scanned lot starts; a
// cancelled dialog rolls the new lot back.
TEST_F(ReelSetup, AScannerLoadGoesOnWithTheLotTheDialogScanned)
{
    BindScannerLoadLotStart(form_);
    const AnsiString cancelled = "NEW Lot: User cancel scanner load OR Uploading test program fail";
    dialogs_.onModal("frmBarcode",
                     [](vcl::TForm& f) { static_cast<TfrmBarcode&>(f).btnCancelClick(nullptr); });
    form_.NewLotNewTestProgram(true);
    EXPECT_EQ(form_.paMessage->Caption(), cancelled);
    EXPECT_FALSE(settings_.TestProgramVerified);

    form_.txtEditChipType->setText("");
    // Replaces the cancelling handler, so the second run scans and confirms station 1.
    PickAndConfirm(5);
    dialogs_.clear();
    form_.NewLotNewTestProgram(true);
    EXPECT_EQ(form_.txtEditChipType->Text(), "DEV-A");
    EXPECT_EQ(form_.StationReelQty[1], 3000);
    EXPECT_EQ(form_.paMessage->Caption(), "NEW Lot: Uploading test program completed");
    EXPECT_TRUE(settings_.TestProgramVerified);
}

}  // namespace

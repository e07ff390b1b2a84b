// New Lot of the lot start form against the soft PLC, the new-lot dialog answered by a script:
// each answer's path, what reaches the soft PLC ("LN", "LC"), and a running lot ended first.
#include "hostlink/HostFileLink.h"
#include "links/tester/Tester.h"
#include "model/CreateNewLot.h"
#include "hostlink/DualLotSelection.h"
#include "hostlink/LotManager.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/db/DBGrids.h"
#include "hostlink/DualLotSelection.h"
#include "hostlink/LotManager.h"
#include "tests/ui/lot/HostWindow.h"
#include "tests/ui/lot/LotStartFixture.h"
#include "tests/support/PressCensus.h"
#include "tests/support/UnstartedNewLot.h"

#include <gtest/gtest.h>

namespace {

class StartLotNewLot : public kvtest::LotStartFixture {
protected:
    StartLotNewLot()
    {
        frmCreateNewLot = dialog_.get();
        form_->HistoryLog = [this](const AnsiString& line) { history_.push_back(line); };
        dialog_->Links.Settings = &settings_;
        settings_.StaffID = "S7";
        settings_.ChipType = "OLDCHIP";
    }
    ~StartLotNewLot() override { frmCreateNewLot = nullptr; }
    // The operator's answer in the new-lot dialog: the test program choice and OK, or Cancel.
    void Answer(int program)
    {
        dialogs_.onModal("frmCreateNewLot", [program](vcl::TForm& f) {
            auto& d = static_cast<TfrmCreateNewLot&>(f);
            if (program < 0) {
                d.btnCancelClick(nullptr);
                return;
            }
            d.txtLotInputQty->setText("100");
            d.txtOperatorID->setText("OP1");
            d.txtEditLotStHeaderLotNo->setText("NEWLOT1");
            d.rgTestProgram->setItemIndex(program);
            d.btnOKClick(nullptr);
        });
    }

    // A new test program for lot NEWLOT7 with the chip type typed into the dialog's filter.
    void AnswerWithChipType(const char* chip)
    {
        dialogs_.onModal("frmCreateNewLot", [chip](vcl::TForm& f) {
            auto& d = static_cast<TfrmCreateNewLot&>(f);
            d.txtLotInputQty->setText("100");
            d.txtOperatorID->setText("OP1");
            d.txtEditLotStHeaderLotNo->setText("NEWLOT7");
            d.rgTestProgram->setItemIndex(1);
            d.editChiptypeFilter->setText(chip);
            d.btnOKClick(nullptr);
        });
    }

    std::unique_ptr<TfrmCreateNewLot> dialog_ = std::make_unique<TfrmCreateNewLot>(nullptr);
    std::vector<std::string> history_;
};

TEST_F(StartLotNewLot, EachAnswerTakesItsPath)
{
    struct Case {
        const char* name;
        int program;  // -1 Cancel
        const char* status;
        size_t ln, lc;
        bool okEnabled;
    } cases[] = {
        {"cancel", -1, "NEW Lot: User cancel", 0, 0, false},
        {"new program", 1, "NEW Lot: Select ChipType and click OK", 1, 0, true},
        // Without a host-link side nothing allows a continued reel: refused before "LC".
        {"continue", 0, "NEW Lot(CT): Fail. Use New Test Program to proceed", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t ln = LogCount("MAILBOX LN 0"), lc = LogCount("MAILBOX LC 0");
        Answer(c.program);
        form_->btnNewLotClick(nullptr);
        Scans();
        EXPECT_EQ(form_->paMessage->Caption(), c.status);
        EXPECT_EQ(LogCount("MAILBOX LN 0") - ln, c.ln);
        EXPECT_EQ(LogCount("MAILBOX LC 0") - lc, c.lc);
        EXPECT_EQ(form_->btnOK->Enabled(), c.okEnabled);
        EXPECT_EQ(form_->NewLotPending, c.program >= 0) << "a made or waiting new lot keeps it";
        if (c.program >= 0) {
            EXPECT_EQ(form_->NewLotNo, "NEWLOT1");
        }
        // Only a made lot keeps its number.
        CLotID().Delete("NEWLOT1");
    }
    EXPECT_EQ(form_->txtEditChipType->Text(), "OLDCHIP") << "the cancelled lot rolled back";
}

// A new lot that does not start gives its number back to the register, so the number can be
// used again, and leaves the open lot's operator, quantity and start time as they were, in the
// settings and in the registry.
TEST_F(StartLotNewLot, ANewLotThatDoesNotStartGivesBackItsNumberAndTheRecord)
{
    form_->ScannerLoadLotStart = [] { return false; };
    for (const kvtest::UnstartedNewLot& c : kvtest::UnstartedNewLots(
             "NEW Lot(CT): Fail. Use New Test Program to proceed", "CANCEL Button clicked",
             "NEW Lot: User cancel scanner load OR Uploading test program fail")) {
        SCOPED_TRACE(c.name);
        settings_.TimeStampStartLot = "20251231235900";
        kvtest::PutOpenLotRecord(settings_);
        Answer(c.program);
        form_->btnNewLotClick(nullptr);
        Scans();
        if (c.cancelAfter) form_->btnCancelClick(nullptr);
        EXPECT_EQ(form_->paMessage->Caption(), c.status);
        EXPECT_TRUE(CLotID().IsFree("NEWLOT1"));
        kvtest::ExpectOpenLotRecord(settings_);
        TGlobalVariable restarted;
        ASSERT_TRUE(restarted.LoadLastUseData());
        for (const TGlobalVariable* g : {&settings_, &restarted})
            EXPECT_EQ(g->TimeStampStartLot, "20251231235900");
        CLotID().Delete("NEWLOT1");
    }
}

// New Test Program starts the new lot with empty tape stations: the old lot's products leave the
// running setup at once, and the lot's OK sends every station's tape settings again (with "D1" ..
// "D6" for the stations in use), whatever the operator picked between.
TEST_F(StartLotNewLot, ANewTestProgramClearsTheOldLotsTapeStations)
{
    kvtest::AddProduct("CHIP1");
    settings_.ActivatedTS1 = settings_.ActivatedTS4 = true;
    settings_.DefaultLeader = 11;
    settings_.DefaultTrailer = 12;
    settings_.Tape1ScanLotNo = "OLD-BAU1";
    settings_.Tape1ScanGroup = "G1";
    settings_.Tape1SizeSet = 3000;
    settings_.Tape4ScanLotNo = "OLD-BAU4";
    settings_.Tape4SizeSet = 2000;
    form_->ShowTapeStationStates();
    ASSERT_EQ(form_->lblTape[0]->Color(), vcl::clLime);

    Answer(1);
    form_->btnNewLotClick(nullptr);
    ASSERT_EQ(form_->paMessage->Caption(), "NEW Lot: Select ChipType and click OK");
    EXPECT_EQ(settings_.Tape1ScanLotNo, "");
    EXPECT_EQ(settings_.Tape1ScanGroup, "");
    EXPECT_EQ(settings_.Tape4ScanLotNo, "");
    EXPECT_EQ(settings_.Tape1LeaderSet, 11);
    EXPECT_EQ(settings_.Tape1TrailerSet, 12);
    EXPECT_EQ(form_->lblTape[0]->Color(), vcl::clSilver);
    EXPECT_EQ(form_->lblTape[3]->Color(), vcl::clSilver);
    EXPECT_TRUE(form_->txtEditLotStTesterNo1TestFile->ReadOnly());
    EXPECT_FALSE(form_->txtEditChipType->ReadOnly());
    EXPECT_FALSE(form_->grdDBGridSubType->Enabled());

    form_->txtEditChipType->setText("CHIP1");
    form_->txtEditControlFile->setText("#AL");
    form_->btnOKClick(nullptr);
    Scans();
    EXPECT_EQ(settings_.StartLotNo, "NEWLOT1");
    EXPECT_EQ(LogCount("MAILBOX D1 0"), 1u);
    EXPECT_EQ(LogCount("MAILBOX D4 0"), 1u);
    EXPECT_EQ(LogCount("MAILBOX D2 0"), 0u) << "station 2 is not in use";
    EXPECT_EQ(Get("DB11.DBW46"), 0) << "station 1's reel size";
    EXPECT_EQ(Get("DB11.DBW48"), 11) << "station 1's leader";
}

// A running lot is ended first; declining its end abandons the new lot before the dialog.
TEST_F(StartLotNewLot, ARunningLotIsEndedFirst)
{
    lots_.ActivateLotManagement = true;
    lots_.AllowMachineToRun = true;
    dialogs_.answer(vcl::mrNo);
    form_->btnNewLotClick(nullptr);
    const auto boxes = dialogs_.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "End Lot?");
    EXPECT_EQ(boxes[1].text, "End lot process aborted !!");
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 0u);
    EXPECT_EQ(form_->StartLotMode, 0);
}

// The host link's lot start from the lot start window: a lot number that cannot name the lot's
// files gets the lot-number box and leaves the side's lot as it was; a good one starts the lot
// with its files, the bins' reset and the tape stations' products, each told in the online log.
TEST_F(StartLotNewLot, TheHostLinkRefusesALotNumberThatCannotNameItsFiles)
{
    COrvoNet side("1", "\\Software\\Velmarke\\Kavron\\OrvoNet1", 0, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    side.SetActivated(true);
    side.AllowMachineToRun = false;
    side.LotID = "OLD";
    form_->HostSide = &side;
    kvtest::HostWindow host(&settings_, &link_);
    host.Side = &side;
    const auto logged = [&](const std::string& message) { return host.Logged(message); };

    settings_.StartLotNo = "../x";
    EXPECT_FALSE(form_->RunHostLotStart());
    ASSERT_FALSE(dialogs_.boxes().empty());
    EXPECT_EQ(dialogs_.boxes().back().text,
              "Please ensure that Lot No does not contain illegal characters");
    EXPECT_TRUE(logged(" ZN #1 OrvoNet: Start New Lot Process Failed!!"));
    EXPECT_EQ(side.LotID, "OLD");
    EXPECT_FALSE(side.AllowMachineToRun);
    EXPECT_TRUE(side.FilenameDatalog.empty());

    settings_.StartLotNo = "LOT8";
    settings_.Tape1ScanLotNo = "P1";
    settings_.Tape1ScanGroup = "G1";
    EXPECT_TRUE(form_->RunHostLotStart());
    EXPECT_EQ(side.LotID, "LOT8");
    EXPECT_TRUE(side.AllowMachineToRun);
    EXPECT_TRUE(FileExists(rtl::FindFileNoCase("Orvonet\\" + side.FilenameDatalog)));
    EXPECT_TRUE(logged(" ZN #1 OrvoNet: Start New Lot Process OK."));
    EXPECT_TRUE(logged(" # OrvoNet: Reseting KAVRON bin counters."));
    EXPECT_TRUE(
        logged(" # OrvoNet: TS1 - P1, G1| TS2 -  ,  | TS3 -  ,  | TS4 -  ,  | TS5 -  ,  "
               "| TS6 -  ,  "));
    form_->HostSide = nullptr;
}

// The host link's lot start clears the PLC's bin counters of the lot's side: all of them (bin
// 129) on a one-lot machine, the side's sorter ("A1", "B1") in a dual lot, whose side also ends
// the lot number the side takes.
TEST_F(StartLotNewLot, TheHostLinksLotStartClearsTheCountersOfItsSide)
{
    struct Case {
        const char* name;
        bool dual;
        const char* side;
        const char* cleared;
        const char* lot;
    } cases[] = {
        {"one lot", false, "", "MAILBOX US 129", "LOT8"},
        {"dual lot side A", true, "A", "MAILBOX US 16689", "LOT8_SideA"},  // 'A' '1'
        {"dual lot side B", true, "B", "MAILBOX US 16945", "LOT8_SideB"},  // 'B' '1'
    };
    settings_.StartLotNo = "LOT8";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COrvoNet side("1", "\\Software\\Velmarke\\Kavron\\OrvoNet1", 1, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        CLotManager dual(&side, &side, true);
        dual.Activated = c.dual;
        TfrmDualLotSelection dialog(nullptr);
        dialog.LotManager = &dual;
        frmDualLotSelection = &dialog;
        if (*c.side == 'A') dialog.btnLotSelectAClick(nullptr);
        if (*c.side == 'B') dialog.btnLotSelectBClick(nullptr);
        form_->HostSide = &side;
        kvtest::HostWindow host(&settings_, &link_);
        host.Side = &side;
        const size_t before = LogCount(c.cleared), updates = LogCount("MAILBOX UB 0");
        EXPECT_TRUE(form_->RunHostLotStart());
        Scans();
        EXPECT_EQ(LogCount(c.cleared), before + 1);
        EXPECT_EQ(LogCount("MAILBOX UB 0"), updates + 1);
        EXPECT_EQ(side.LotID, c.lot);
        EXPECT_TRUE(host.Logged(" # OrvoNet: Reseting KAVRON bin counters."));
        frmDualLotSelection = nullptr;
        form_->HostSide = nullptr;
    }
}

}  // namespace

namespace {

// The yield data cannot be read: the PLC link's box, and the new lot rolled back before the
// dialog, nothing sent.
TEST_F(StartLotNewLot, AFailedYieldReadRollsBack)
{
    Sim("FAULT DB3 UNREADABLE");
    form_->btnNewLotClick(nullptr);
    EXPECT_FALSE(form_->NewLotPending);
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 0u);
    for (const auto& b : dialogs_.boxes()) EXPECT_NE(b.text, "frmCreateNewLot") << "no dialog";
    EXPECT_TRUE(form_->btnNewLot->Enabled()) << "the buttons are back by lot state";
    Sim("FAULT CLEAR");
}

}  // namespace

namespace {

// The running program kept: programs re-sent (none activated here), "LC" to the soft PLC, the
// new lot's identity in the settings and on the host-link side, the side bit.
TEST_F(StartLotNewLot, ContinueTheProgramSendsLC)
{
    kvtest::AddProduct("OLDCHIP");
    settings_.ControlFile = "#AL";
    settings_.MC1TestFile = "OLDCHIP_ZU300No1TestFile";
    settings_.MC2TestFile = "OLDCHIP_ZU300No2TestFile";
    settings_.MC1CalFile = "OLDCHIP_ZU300No1CalFile";
    settings_.MC2CalFile = "OLDCHIP_ZU300No2CalFile";
    form_->LoadLastUsedLot();
    COrvoNet side("A", "\\Software\\Velmarke\\Kavron\\OrvoNet1", 0, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    side.AllowMachineToRun = false;
    side.AllowContinueReel = true;
    side.SaveSettings(false);
    form_->HostSide = &side;
    kvtest::HostWindow host(&settings_, &link_);
    host.Side = &side;
    Set("DB52.DBX151.3", 0);
    ASSERT_TRUE(db52_.ReadUserSettings());

    Answer(0);
    form_->btnNewLotClick(nullptr);
    Scans();
    EXPECT_EQ(form_->paMessage->Caption(), "NEW Lot(CT): Successful");
    EXPECT_EQ(LogCount("MAILBOX LC 0"), 1u);
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 0u) << "the path never sends LN";
    EXPECT_EQ(settings_.StartLotNo, "NEWLOT1");
    EXPECT_EQ(side.LotID, "NEWLOT1");
    EXPECT_TRUE(side.AllowMachineToRun);
    EXPECT_TRUE(settings_.TestProgramVerified);
    EXPECT_EQ(Get("DB52.DBX151.3"), 1);
    form_->HostSide = nullptr;
}

}  // namespace

namespace {

// The dialog fixed the chip type: prepared with "LN", then started at once from the chip-type
// table's row, without waiting for the operator's OK.
TEST_F(StartLotNewLot, AChipTypeFixedInTheDialogStartsAtOnce)
{
    kvtest::AddProduct("CHIP7");
    AnswerWithChipType("CHIP7");
    form_->btnNewLotClick(nullptr);
    Scans();
    for (const auto& b : dialogs_.boxes())
        if (b.text != "frmCreateNewLot") ADD_FAILURE() << b.caption << ": " << b.text;
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 1u);
    EXPECT_EQ(settings_.StartLotNo, "NEWLOT7");
    EXPECT_EQ(settings_.ChipType, "CHIP7");
    EXPECT_EQ(settings_.MC2CalFile, "CHIP7_ZU300No2CalFile");
    EXPECT_TRUE(settings_.TestProgramVerified);
    EXPECT_FALSE(form_->NewLotPending);
    EXPECT_TRUE(form_->CloseWithoutConfirm);
}

// With the scan option ("#BS") the chosen-chip-type start runs the reel setup as the OK flow
// does; cancelled, the box has this path's own caption and the lot start is cancelled.
TEST_F(StartLotNewLot, AChipTypeFixedInTheDialogWithTheScanOptionAsksForTheReels)
{
    kvtest::AddProduct("CHIP7", "#BS");
    int setups = 0;
    form_->Steps.ShowReelSetup = [&] {
        ++setups;
        return false;
    };
    settings_.StartLotNo = "OLD1";
    AnswerWithChipType("CHIP7");
    form_->btnNewLotClick(nullptr);
    Scans();
    EXPECT_EQ(setups, 1);
    std::vector<std::string> captions;
    for (const auto& b : dialogs_.boxes())
        if (b.text == "Please select ChipType with valid tape data or cancel operation !")
            captions.push_back(b.caption);
    EXPECT_EQ(captions, std::vector<std::string>{"Tape Barcode - ChipType Selection"});
    EXPECT_EQ(settings_.StartLotNo, "OLD1") << "the lot start is cancelled";
}

// The press sweep of the lot window while New Lot's dialog waits: each press the window
// offers, New Lot again, End Lot and Continue Lot among them, every box accepted, before the
// operator fills the dialog in and confirms it. Each is refused with a box or does nothing: the
// lot is prepared once under the dialog's number, with the PLC commands, history lines, status
// and register of a New Lot nobody pressed into.
TEST_F(StartLotNewLot, EachPressWhileItsDialogWaitsIsRefusedOrDoesNothing)
{
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    struct Effects {
        std::vector<std::string> history, mailbox;
        AnsiString status, lot;
        bool pending, registered;
    };
    const auto newLot = [&](const std::vector<kvtest::Press>& presses) {
        dialogs_.clear();
        history_.clear();
        Sim("LOG CLEAR");
        form_->Show();
        dialogs_.onModal("frmCreateNewLot", [&](vcl::TForm& f) {
            kvtest::PressEach(presses);
            auto& d = static_cast<TfrmCreateNewLot&>(f);
            d.txtLotInputQty->setText("100");
            d.txtOperatorID->setText("OP1");
            d.txtEditLotStHeaderLotNo->setText("NEWLOT1");
            d.btnOKClick(nullptr);
        });
        form_->btnNewLotClick(nullptr);
        Scans();
        Effects e{{},
                  {},
                  form_->paMessage->Caption(),
                  form_->NewLotNo,
                  form_->NewLotPending,
                  !CLotID().IsFree("NEWLOT1")};
        for (const std::string& line : history_) e.history.push_back(kvtest::Untimed(line));
        for (const std::string& line : Log())
            if (line.rfind("MAILBOX", 0) == 0) e.mailbox.push_back(line);
        form_->btnCancelClick(nullptr);
        CLotID().Delete("NEWLOT1");
        return e;
    };
    const Effects alone = newLot({});
    ASSERT_EQ(alone.status, "NEW Lot: Select ChipType and click OK");
    ASSERT_EQ(alone.mailbox, std::vector<std::string>{"MAILBOX LN 0"});
    form_->Show();
    std::vector<kvtest::Press> presses =
        kvtest::PressSample(kvtest::PressCensus({form_.get()}), seed, 8);
    presses.push_back({"New Lot again", [this] { form_->btnNewLotClick(nullptr); }});
    presses.push_back({"End Lot", [this] { form_->btnEndLotClick(nullptr); }});
    presses.push_back({"Continue Lot", [this] { form_->btnContinueLotClick(nullptr); }});
    const Effects swept = newLot(presses);
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "Start Lot - New Lot", "new lot"))
        << "the presses came after the wait";
    EXPECT_EQ(swept.status, alone.status);
    EXPECT_EQ(swept.lot, alone.lot);
    EXPECT_EQ(swept.pending, alone.pending);
    EXPECT_EQ(swept.registered, alone.registered);
    EXPECT_EQ(swept.mailbox, alone.mailbox);
    EXPECT_EQ(swept.history, alone.history);
}

}  // namespace

namespace {

// The twin machine with dual lot: the start-lot window asks for the lot's side first, and the
// side chosen there is the side whose DB52 lot bit the new lot sets and its end clears; side A's
// lot keeps its bit. Closing the side dialog without a choice goes no further.
class StartLotDualLot : public StartLotNewLot {
protected:
    StartLotDualLot()
    {
        frmCreateNewLot = nullptr;  // New Lot takes a new test program at once
        kvtest::AddProduct("CHIP1");
        frmTester = tester_.get();
        frmDualLotSelection = &sides_;
        singleManager_ = tester_->LotManager;
        tester_->LotManager = &twin_;
        twin_.SetActivated(true);
        tester_->OrvoNet2->AllowMachineToRun = false;  // no lot on side B yet
    }
    ~StartLotDualLot() override
    {
        tester_->LotManager = singleManager_;
        frmDualLotSelection = nullptr;
        frmTester = nullptr;
    }
    void ChooseSide(const char* button)
    {
        dialogs_.onModal("frmDualLotSelection", [button](vcl::TForm& f) {
            if (*button) f.find<vcl::TButton>(button)->Click();
        });
    }

    std::unique_ptr<TfrmTester> tester_ = std::make_unique<TfrmTester>(nullptr);
    TfrmDualLotSelection sides_{nullptr};
    CLotManager twin_{tester_->OrvoNet1, tester_->OrvoNet2, true};
    CLotManager* singleManager_ = nullptr;
};

// The program stopped dead (as a kill would) right after a write the observer names.
struct KilledAtWrite {};

// Side B's End Lot killed once committed, while side A runs a lot of its own: the restart,
// which makes side A current as every start-up does, completes the end on side B. Side B's lot
// is closed and told ended once; side A's lot stays open, and no "ended." is written for it.
TEST_F(StartLotDualLot, AnEndKilledOnSideBIsCompletedOnSideBAtTheRestart)
{
    COrvoNet& sideA = *tester_->OrvoNet1;
    COrvoNet& sideB = *tester_->OrvoNet2;
    sideA.LotID = "LOTA1_SideA";
    sideA.AllowMachineToRun = true;
    sideB.LotID = "LOTB1_SideB";
    sideB.AllowMachineToRun = true;
    settings_.StartLotNo = "LOTB1";
    Set("DB52.DBX151.3", 1);
    Set("DB52.DBX151.4", 1);
    ASSERT_TRUE(db52_.ReadUserSettings());
    kvtest::HostWindow host(&settings_, &link_);
    host.CurrentSide = [this] { return twin_.CurrentSide; };

    ChooseSide("btnLotSelectB");
    ASSERT_TRUE(form_->ChooseLotSide());
    ASSERT_EQ(form_->HostSide, &sideB);
    rtl::durable::SetObserver([](const std::string& what) {
        if (what == "store flush end lot committed") throw KilledAtWrite{};
    });
    EXPECT_THROW(form_->RunEndLotModule(true), KilledAtWrite);
    rtl::durable::SetObserver(nullptr);
    ASSERT_TRUE(sideB.AllowMachineToRun) << "killed after the close";

    // The restart: side A current, no side chosen in the dialog, a new window over the same
    // settings store.
    twin_.SelectSide("A");
    sides_.SelectedSide = "";
    TfrmStartLot restarted(nullptr);
    restarted.Plc = &link_;
    restarted.Settings = &settings_;
    restarted.UserSettings = &db52_;
    restarted.LotManagement = &lots_;
    restarted.HistoryLog = [this](const AnsiString& line) { history_.push_back(line); };
    EXPECT_TRUE(restarted.CompleteInterruptedEndLot());
    Scans();
    EXPECT_FALSE(sideB.AllowMachineToRun) << "side B's lot left open";
    EXPECT_TRUE(sideA.AllowMachineToRun) << "side A's lot ended";
    const std::string lotInfo =
        FileExists("LotInfo.Log") ? rtl::ReadWholeFile("LotInfo.Log") : std::string();
    EXPECT_NE(lotInfo.find(" - LotID LOTB1_SideB (Side B) ended."), std::string::npos) << lotInfo;
    EXPECT_EQ(lotInfo.find("(Side A) ended."), std::string::npos) << lotInfo;
    EXPECT_EQ(Get("DB52.DBX151.4"), 0);
    EXPECT_EQ(Get("DB52.DBX151.3"), 1) << "side A's lot still runs";
}

TEST_F(StartLotDualLot, TheSideChosenAtShowIsTheSideOfTheLotsBit)
{
    Set("DB52.DBX151.3", 1);  // side A's lot runs
    Set("DB52.DBX151.4", 0);
    ASSERT_TRUE(db52_.ReadUserSettings());

    ChooseSide("btnLotSelectB");
    std::string caption;
    dialogs_.onModal("frmStartLot", [&](vcl::TForm& f) {
        auto& form = static_cast<TfrmStartLot&>(f);
        caption = form.Caption();
        form.btnNewLotClick(nullptr);
        form.txtEditChipType->setText("CHIP1");
        form.txtEditControlFile->setText("#AL");
        form.NewLotNo = "LOTB1";
        form.btnOKClick(nullptr);
    });
    form_->ShowModal();
    Scans();
    EXPECT_EQ(caption, "Start Lot - Side B");
    EXPECT_EQ(twin_.CurrentSide, tester_->OrvoNet2);
    EXPECT_EQ(settings_.StartLotNo, "LOTB1");
    EXPECT_EQ(Get("DB52.DBX151.4"), 1);
    EXPECT_EQ(Get("DB52.DBX151.3"), 1);

    // Side B's lot ends: only its bit drops.
    ChooseSide("btnLotSelectB");
    dialogs_.onModal("frmStartLot",
                     [](vcl::TForm& f) { static_cast<TfrmStartLot&>(f).RunEndLotModule(true); });
    form_->ShowModal();
    Scans();
    EXPECT_EQ(Get("DB52.DBX151.4"), 0);
    EXPECT_EQ(Get("DB52.DBX151.3"), 1) << "side A's lot still runs";

    // No side chosen: nothing of the show runs but the way out.
    ChooseSide("");
    link_.StopRequest = false;
    form_->btnClose->setEnabled(false);
    dialogs_.onModal("frmStartLot", [&](vcl::TForm& f) { caption = f.Caption(); });
    form_->ShowModal();
    EXPECT_EQ(caption, "User Cancel Selection");
    EXPECT_TRUE(form_->btnClose->Enabled());
    EXPECT_FALSE(link_.StopRequest) << "the machine is not held for a start that was not chosen";
}

}  // namespace

// "OK" of a new lot against the soft PLC: the lot copied into the settings, the side bit of DB52,
// the mailbox commands of lot management, the scanner line, and the control-code change that
// makes the program exit untransmitted.
#include "core/GlobalVariable.h"
#include "model/LotManagement.h"
#include "platform/db/Table.h"
#include "platform/plc32/TestHooks.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCLinkSettings.h"
#include "plc/PLCUserSettings.h"
#include "hostlink/HostFileLink.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/support/PressCensus.h"
#include "tests/ui/lot/HostWindow.h"
#include "model/DMChip.h"
#include "ui/lot/StartLot.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace {

class StartLotOk : public SoftPlcFixture {
protected:
    StartLotOk()
    {
        clsDMChip = dm_.get();
        AddProduct("CHIP1", "#AL");
        AddProduct("CHIPC1", "#C1#AL");
        settings_.ControlFile = "#AL";
        link_.SetHost(&host_);
        form_->Plc = &link_;
        form_->Settings = &settings_;
        form_->UserSettings = &db52_;
        form_->ScannerLog = [this](const AnsiString& line) { scanner_.push_back(line); };
        form_->HistoryLog = [this](const AnsiString& line) { history_.push_back(line); };
        // The soft PLC takes each mailbox command as soon as the link has written it.
        hook_.emplace([this](plc32::test::Call call, char area, int db) {
            if (call != plc32::test::Call::Read && area == 'D' && db == 9) Scans();
        });
        db52_.Activated = true;
        EXPECT_TRUE(db52_.ReadUserSettings());
        dialogs_.setDefaultAnswer(vcl::mrOk);
    }
    ~StartLotOk() override { clsDMChip = nullptr; }

    static void AddProduct(const char* chip, const char* codes)
    {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("Chip_Type.DB");
        t.Open();
        t.Append();
        t.FieldByName("ChipType")->setAsString(chip);
        t.FieldByName("ControlFile")->setAsString(codes);
        for (const char* f :
             {"ZU300No1TestFile", "ZU300No2TestFile", "ZU300No1CalFile", "ZU300No2CalFile"})
            t.FieldByName(f)->setAsString(AnsiString(chip) + "_" + f);
        t.Post();
    }
    // The operator's New Lot and choice of chip type, then OK.
    void NewLot(const char* chip, const char* codes, const char* lotNo = "LOT42")
    {
        form_->btnNewLotClick(nullptr);
        form_->txtEditChipType->setText(chip);
        form_->txtEditControlFile->setText(codes);
        form_->NewLotNo = lotNo;
        form_->NewLotStaffID = "S7";
        form_->btnOKClick(nullptr);
        Scans();
    }

    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<TclsDMChip> dm_ = std::make_unique<TclsDMChip>(nullptr);
    TGlobalVariable settings_;
    TPCPLC link_;
    CPLCUserSettings db52_;
    CPLCLinkSettings host_{settings_};
    std::unique_ptr<TfrmStartLot> form_ = std::make_unique<TfrmStartLot>(nullptr);
    std::vector<std::string> scanner_, history_;
    std::optional<plc32::test::ScopedCallHook> hook_;
};

TEST_F(StartLotOk, NewLotIsCopiedVerifiedAndArmsTheBitOfItsSide)
{
    struct Case {
        const char* side;
        int bitA, bitB;
    } cases[] = {{"", 1, 0}, {"A", 1, 0}, {"B", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Set("DB52.DBX151.3", 0);
        Set("DB52.DBX151.4", 0);
        ASSERT_TRUE(db52_.ReadUserSettings());
        settings_.TestProgramVerified = false;
        form_->SideText = c.side;
        NewLot("CHIP1", "#AL");
        EXPECT_TRUE(settings_.TestProgramVerified);
        EXPECT_EQ(settings_.StartLotNo, "LOT42");
        EXPECT_EQ(settings_.StaffID, "S7");
        EXPECT_EQ(settings_.ChipType, "CHIP1");
        EXPECT_EQ(settings_.MC2CalFile, "CHIP1_ZU300No2CalFile");
        EXPECT_EQ(Get("DB52.DBX151.3"), c.bitA);
        EXPECT_EQ(Get("DB52.DBX151.4"), c.bitB);
        ASSERT_FALSE(scanner_.empty());
        EXPECT_NE(scanner_.back().find(" @# : Device Type: CHIP1 ,Lot Started."), std::string::npos)
            << scanner_.back();
        EXPECT_FALSE(form_->ExitAfterStart);
    }
    for (const auto& b : dialogs_.boxes()) ADD_FAILURE() << b.caption << ": " << b.text;
}

TEST_F(StartLotOk, NewCommandCodeSavesTheLotUntransmittedAndAsksToExit)
{
    settings_.TestProgramVerified = false;
    NewLot("CHIPC1", "#C1#AL");
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "You have make Changes in Control File, Kavron will exit to make change.");
    EXPECT_TRUE(form_->ExitAfterStart);
    EXPECT_FALSE(settings_.TestProgramVerified) << "nothing was transmitted";
    EXPECT_EQ(settings_.ControlFile, "#C1#AL");
    EXPECT_EQ(form_->txtEditLotStTesterNo2CalFile->Text(), "CHIPC1_ZU300No2CalFile");
    EXPECT_TRUE(link_.StopRequest);
}

// An exit request the main window refused must not leak into the next lot: the next OK with the
// command code already in the last lot's codes transmits as usual.
TEST_F(StartLotOk, StaleExitRequestDoesNotSkipTheNextTransmission)
{
    settings_.ControlFile = "#C1#AL";
    form_->ExitAfterStart = true;
    settings_.TestProgramVerified = false;
    NewLot("CHIPC1", "#C1#AL");
    EXPECT_FALSE(form_->ExitAfterStart);
    EXPECT_TRUE(settings_.TestProgramVerified);
    for (const auto& b : dialogs_.boxes()) ADD_FAILURE() << b.caption << ": " << b.text;
}

TEST_F(StartLotOk, LotManagementClearsTheSortBinsAndTellsAFailedStart)
{
    std::array<CTapeStation*, 6> stations{};
    CLotManagement lots(0, stations.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    lots.ActivateLotManagement = true;
    lots.AllowMachineToRun = false;  // no lot runs: New Lot has none to end first
    form_->LotManagement = &lots;
    // Lot management's lots take lot information, not programs: the exit path registers the
    // lot without that exchange.
    NewLot("CHIPC1", "#C1#AL", "BAD/LOT");
    EXPECT_EQ(LogCount("MAILBOX US 129"), 1u);
    EXPECT_EQ(LogCount("MAILBOX UB 0"), 1u);
    const auto boxes = dialogs_.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "Start Lot - Lot Management");
    ASSERT_EQ(history_.size(), 1u);
    EXPECT_NE(history_[0].find("@# : NEW Lot : Lot management start lot fail! BAD/LOT"),
              std::string::npos);
}

// A lot number that names a summary but would make its lot log's name longer than a folder takes
// is refused as a longer one is, so no lot runs without its log.
TEST_F(StartLotOk, LotManagementRefusesALotWhoseLogCannotBeNamed)
{
    std::array<CTapeStation*, 6> stations{};
    CLotManagement lots(0, stations.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    lots.ActivateLotManagement = true;
    lots.AllowMachineToRun = false;  // no lot runs: New Lot has none to end first
    form_->LotManagement = &lots;
    for (std::size_t length : {235, 236, 300}) {
        SCOPED_TRACE(length);
        dialogs_.clear();
        const std::string lot(length, 'L');
        NewLot("CHIP1", "#AL", lot.c_str());
        EXPECT_FALSE(lots.IsLotRunning);
        ASSERT_FALSE(dialogs_.boxes().empty());
        EXPECT_EQ(dialogs_.boxes().back().caption, "Start Lot - Lot Management");
    }
    // The longest whose log can be named starts and logs.
    dialogs_.clear();
    const std::string lot(234, 'L');
    NewLot("CHIP1", "#AL", lot.c_str());
    EXPECT_TRUE(lots.IsLotRunning);
    EXPECT_TRUE(FileExists("LogFiles/" + lot + "_LotManagementLog.txt"));
    for (const auto& b : dialogs_.boxes()) ADD_FAILURE() << b.caption << ": " << b.text;
}

// With "#BS" OK first has the operator set up the reels; cancelling that leaves the form waiting
// for OK with nothing started.
TEST_F(StartLotOk, CancelledReelSetupLeavesTheFormWaitingForOk)
{
    AddProduct("CHIPBS", "#BS");
    int setups = 0;
    form_->Steps.ShowReelSetup = [&] { return ++setups > 1; };
    settings_.StartLotNo = "OLD1";
    form_->btnNewLotClick(nullptr);
    form_->txtEditChipType->setText("CHIPBS");
    form_->txtEditControlFile->setText("#BS");
    form_->ParseControlFile("#BS");
    form_->NewLotNo = "LOT42";
    form_->btnOKClick(nullptr);
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Barcode - ChipType Selection");
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "Please select ChipType with valid tape data or cancel operation !");
    EXPECT_EQ(settings_.StartLotNo, "OLD1");
    EXPECT_TRUE(form_->btnOK->Enabled());
    EXPECT_TRUE(form_->btnCancel->Enabled());

    form_->btnOKClick(nullptr);
    Scans();
    EXPECT_EQ(setups, 2);
    EXPECT_EQ(settings_.StartLotNo, "LOT42");
}

class StartLotContinue : public StartLotOk {
protected:
    StartLotContinue()
    {
        settings_.ChipType = "CHIP1";
        settings_.ControlFile = "#AL";
        settings_.MC1TestFile = "CHIP1_ZU300No1TestFile";
        settings_.MC2TestFile = "CHIP1_ZU300No2TestFile";
        settings_.MC1CalFile = "CHIP1_ZU300No1CalFile";
        settings_.MC2CalFile = "CHIP1_ZU300No2CalFile";
        form_->LoadLastUsedLot();
        lots_.ActivateLotManagement = true;
    }
    std::array<CTapeStation*, 6> stations_{};
    CLotManagement lots_{0, stations_.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

TEST_F(StartLotContinue, MatchingLotContinuesWithLAAndTheSideBit)
{
    form_->LotManagement = &lots_;
    form_->btnContinueLotClick(nullptr);
    Scans();
    EXPECT_TRUE(settings_.TestProgramVerified);
    EXPECT_EQ(LogCount("MAILBOX LA 0"), 1u);
    EXPECT_EQ(Get("DB52.DBX151.3"), 1);
    EXPECT_EQ(form_->paMessage->Caption(), "CONTINUE Lot: Completed successfully");
}

// The press sweep of the lot window while Continue Lot waits in its confirmation: each control
// the window offers is pressed (Continue Lot again and the close among them), every box
// accepted. Each is refused with a box or does nothing: the lot continues once ("LA" once), with
// the history lines, status and verified program of a continue nobody pressed into.
TEST_F(StartLotContinue, EachPressWhileItsConfirmationWaitsIsRefusedOrDoesNothing)
{
    form_->LotManagement = &lots_;
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    struct Effects {
        std::vector<std::string> history, mailbox;
        AnsiString status;
        bool verified;
    };
    const auto continueLot = [&](const std::vector<kvtest::Press>& presses) {
        dialogs_.clear();
        history_.clear();
        Sim("LOG CLEAR");
        settings_.TestProgramVerified = false;
        form_->Show();
        {
            kvtest::LoginDropAtBox pressing("To confirm CONTINUE LOT selection",
                                            [&] { kvtest::PressEach(presses); });
            form_->btnContinueLotClick(nullptr);
            EXPECT_TRUE(pressing.Dropped()) << "no confirmation";
        }
        Scans();
        Effects e{{}, {}, form_->paMessage->Caption(), settings_.TestProgramVerified};
        for (const std::string& line : history_) e.history.push_back(kvtest::Untimed(line));
        for (const std::string& line : Log())
            if (line.rfind("MAILBOX", 0) == 0) e.mailbox.push_back(line);
        return e;
    };
    const Effects alone = continueLot({});
    ASSERT_EQ(alone.status, "CONTINUE Lot: Completed successfully");
    ASSERT_EQ(alone.mailbox, std::vector<std::string>{"MAILBOX LA 0"});
    form_->Show();
    std::vector<kvtest::Press> presses =
        kvtest::PressSample(kvtest::PressCensus({form_.get()}), seed, 8);
    presses.push_back({"Continue Lot again", [this] { form_->btnContinueLotClick(nullptr); }});
    const Effects swept = continueLot(presses);
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "Start Lot - Continue Lot", "continue lot"))
        << "the presses came after the wait";
    EXPECT_EQ(swept.status, alone.status);
    EXPECT_EQ(swept.verified, alone.verified);
    EXPECT_EQ(swept.mailbox, alone.mailbox);
    EXPECT_EQ(swept.history, alone.history);
}

// The press sweep of the lot window inside a new lot's waits: the host's update check as New Lot
// prepares the new test program, and the pending uploads of its OK. Each control the window
// offers is pressed, End Lot (as the main window's End Lot reaches it) and the step's second
// press among them, every box accepted. Each is refused with a box or does nothing: the lot
// starts once, with the history and scanner lines, PLC commands, lot and status of a new lot
// nobody pressed into.
TEST_F(StartLotOk, EachPressInsideANewLotsWaitsIsRefusedOrDoesNothing)
{
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    struct Effects {
        std::vector<std::string> history, scanner, mailbox;
        AnsiString lot, status;
    };
    const auto newLot = [&] {
        dialogs_.clear();
        history_.clear();
        scanner_.clear();
        Sim("LOG CLEAR");
        settings_.StartLotNo = "OLD1";
        form_->Show();
        NewLot("CHIP1", "#AL");
        Effects e{{}, scanner_, {}, settings_.StartLotNo, form_->paMessage->Caption()};
        for (const std::string& line : history_) e.history.push_back(kvtest::Untimed(line));
        for (std::string& line : e.scanner) line = kvtest::Untimed(line);
        for (const std::string& line : Log())
            if (line.rfind("MAILBOX", 0) == 0) e.mailbox.push_back(line);
        return e;
    };
    form_->Steps.CheckHostUpdates = [] {};
    form_->Steps.ReuploadBinSlipRecords = [] {};
    const Effects alone = newLot();
    ASSERT_EQ(alone.lot, "LOT42");
    ASSERT_FALSE(alone.mailbox.empty());
    const struct {
        const char* wait;
        std::function<void()>* hook;
    } waits[] = {
        {"New Lot's host update check", &form_->Steps.CheckHostUpdates},
        {"OK's pending uploads", &form_->Steps.ReuploadBinSlipRecords},
    };
    for (const auto& w : waits) {
        SCOPED_TRACE(w.wait);
        form_->Show();
        std::vector<kvtest::Press> presses =
            kvtest::PressSample(kvtest::PressCensus({form_.get()}), seed, 8);
        presses.push_back({"End Lot", [this] { form_->btnEndLotClick(nullptr); }});
        presses.push_back({"New Lot again", [this] { form_->btnNewLotClick(nullptr); }});
        presses.push_back({"OK again", [this] { form_->btnOKClick(nullptr); }});
        bool pressed = false;
        *w.hook = [&] {
            if (!std::exchange(pressed, true)) kvtest::PressEach(presses);
        };
        const Effects swept = newLot();
        *w.hook = [] {};
        ASSERT_TRUE(pressed) << "the new lot did not reach the wait";
        EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "End Lot", "new lot"));
        EXPECT_EQ(swept.lot, alone.lot);
        EXPECT_EQ(swept.status, alone.status);
        EXPECT_EQ(swept.mailbox, alone.mailbox);
        EXPECT_EQ(swept.history, alone.history);
        EXPECT_EQ(swept.scanner, alone.scanner);
    }
}

TEST_F(StartLotContinue, RefusalsLeaveTheMachineHeld)
{
    struct Case {
        const char* name;
        bool lotManagement;
        int answer;
        const char* file;  // the form's program of site 1
        const char* caption;
        const char* status;
    } cases[] = {
        {"no host side allows it", false, vcl::mrOk, "CHIP1_ZU300No1TestFile",
         "Start Lot - Lot Disabled", "CONTINUE Lot"},
        {"operator cancels", true, vcl::mrCancel, "CHIP1_ZU300No1TestFile", "Start Lot",
         "CONTINUE Lot cancel by user"},
        {"program changed", true, vcl::mrOk, "OTHER", "Start Lot - Test1 Test Program",
         "CONTINUE Lot fail. Uploading test program fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.clear();
        dialogs_.setDefaultAnswer(c.answer);
        form_->LotManagement = c.lotManagement ? &lots_ : nullptr;
        form_->txtEditLotStTesterNo1TestFile->setText(c.file);
        settings_.TestProgramVerified = false;
        form_->btnContinueLotClick(nullptr);
        EXPECT_FALSE(settings_.TestProgramVerified);
        ASSERT_FALSE(dialogs_.boxes().empty());
        EXPECT_EQ(dialogs_.boxes().back().caption, c.caption);
        EXPECT_EQ(form_->paMessage->Caption(), c.status);
    }
    EXPECT_EQ(LogCount("MAILBOX LA 0"), 0u);
}

// Without lot management the host link's side decides from its stored settings: a master-data
// copy since its lot started (its stored gate off) refuses the continue even while the side in
// memory still allows it; allowed, the host link's window takes the side's lot up again.
TEST_F(StartLotContinue, TheHostSidesStoredGateDecidesAndItsWindowContinuesTheLot)
{
    COrvoNet side("1", "\\Software\\Velmarke\\Kavron\\OrvoNet1", 0, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    side.AllowMachineToRun = false;
    side.AllowContinueReel = false;
    side.SaveSettings(false);
    side.AllowContinueReel = true;
    form_->LotManagement = nullptr;
    form_->HostSide = &side;
    kvtest::HostWindow host(&settings_, &link_);
    host.Side = &side;
    dialogs_.setDefaultAnswer(vcl::mrOk);
    form_->btnContinueLotClick(nullptr);
    ASSERT_FALSE(dialogs_.boxes().empty());
    EXPECT_EQ(dialogs_.boxes().back().caption, "Start Lot - Lot Disabled");
    EXPECT_FALSE(side.AllowMachineToRun);
    EXPECT_TRUE(host.Lines().empty());

    side.AllowContinueReel = true;
    side.SaveSettings(false);
    dialogs_.clear();
    form_->btnContinueLotClick(nullptr);
    Scans();
    EXPECT_EQ(form_->paMessage->Caption(), "CONTINUE Lot: Completed successfully");
    EXPECT_EQ(LogCount("MAILBOX LA 0"), 1u);
    EXPECT_TRUE(side.AllowMachineToRun);
    EXPECT_TRUE(host.Logged(" # OrvoNet: Continue Lot Process OK."));
    EXPECT_TRUE(host.Logged(" # OrvoNet: Updating tape station information."));
    EXPECT_NE(rtl::ReadWholeFile("LotInfo.Log").find(" - LotID  continued."), std::string::npos);
    form_->HostSide = nullptr;
}

// A lot started from a scanned reel label: registered with lot management when it is on (as OK
// registers), the dialog's program name and base part not stored, and only the stations marked
// at that moment get their tape settings sent.
TEST_F(StartLotOk, ScannerLoadedLotRegistersWithLotManagementAsOkDoes)
{
    std::array<CTapeStation*, 6> stations{};
    CLotManagement lots(0, stations.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    lots.ActivateLotManagement = true;
    form_->LotManagement = &lots;
    std::vector<int> sent;
    form_->Steps.SendClearedTapeSettings = [&](int station) { sent.push_back(station); };
    settings_.ProgramName = "OLDPRG";
    settings_.BasePart = "OLDBASE";
    settings_.TestProgramVerified = false;
    form_->txtEditChipType->setText("CHIP1");
    form_->txtEditControlFile->setText("#AL");
    form_->NewLotNo = "SCAN1";
    form_->NewLotProgramName = "NEWPRG";
    form_->NewLotBasePart = "NEWBASE";
    form_->StationCleared[2] = form_->StationCleared[5] = form_->StationCleared[8] = true;
    EXPECT_TRUE(form_->StartScannerLoadedLot());
    Scans();
    EXPECT_TRUE(settings_.TestProgramVerified);
    EXPECT_EQ(settings_.StartLotNo, "SCAN1");
    EXPECT_EQ(settings_.ProgramName, "OLDPRG");
    EXPECT_EQ(settings_.BasePart, "OLDBASE");
    EXPECT_TRUE(lots.IsLotRunning);
    EXPECT_EQ(lots.LotID, "SCAN1");
    EXPECT_EQ(LogCount("MAILBOX US 129"), 1u);
    EXPECT_EQ(sent, (std::vector<int>{2, 5}));
    for (bool cleared : form_->StationCleared) EXPECT_FALSE(cleared);
    EXPECT_EQ(Get("DB52.DBX151.3"), 1);
    ASSERT_FALSE(scanner_.empty());
    EXPECT_NE(scanner_.back().find(" ,Lot Started."), std::string::npos);
    for (const auto& b : dialogs_.boxes()) ADD_FAILURE() << b.caption << ": " << b.text;
}

TEST_F(StartLotOk, ScannerLoadedLotThatCannotBeTransmittedIsCancelled)
{
    settings_.StartLotNo = "OLD1";
    form_->txtEditChipType->setText("NOSUCHCHIP");
    form_->txtEditControlFile->setText("#AL");
    form_->NewLotNo = "SCAN2";
    EXPECT_FALSE(form_->StartScannerLoadedLot());
    EXPECT_EQ(settings_.StartLotNo, "OLD1");
    ASSERT_FALSE(dialogs_.boxes().empty());
    EXPECT_EQ(dialogs_.boxes().back().caption, "Start Lot - ChipType Selection ");
    EXPECT_EQ(dialogs_.boxes().back().text,
              "Please select ChipType with valid tape data or cancel operation !");
    EXPECT_EQ(form_->paMessage->Caption(), "CANCEL Button clicked");
    EXPECT_EQ(Get("DB52.DBX151.3"), 0);
}

// New Test Program with scanner load: a cancelled reel setup rolls back; a confirmed one starts
// the scanned lot, whose refusal leaves the form as that start left it.
TEST_F(StartLotOk, ScannerLoadStartsTheScannedLotOnceTheReelSetupIsConfirmed)
{
    form_->NewLotNewTestProgram(true);
    EXPECT_EQ(form_->paMessage->Caption(),
              "NEW Lot: User cancel scanner load OR Uploading test program fail");

    dialogs_.clear();
    form_->ScannerLoadLotStart = [this] {
        form_->txtEditChipType->setText("NOSUCHCHIP");
        form_->txtEditControlFile->setText("#AL");
        form_->NewLotNo = "SCAN3";
        return true;
    };
    form_->NewLotNewTestProgram(true);
    ASSERT_FALSE(dialogs_.boxes().empty());
    EXPECT_EQ(dialogs_.boxes().back().caption, "Start Lot - ChipType Selection ");
    EXPECT_EQ(form_->paMessage->Caption(), "CANCEL Button clicked");
}

}  // namespace

// Opening the form with lot management on purges lot management's old summaries and logs; with it
// off the files stay.
TEST_F(StartLotOk, OpeningTheFormPurgesLotManagementsOldFiles)
{
    std::array<CTapeStation*, 6> stations{};
    CLotManagement lots(0, stations.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    form_->LotManagement = &lots;
    const AnsiString old = "Report\\20240601120000_OLD.txt",
                     fresh = "Report\\20240601120000_NEW.txt";
    ForceDirectories("Report");
    for (const AnsiString& f : {old, fresh}) rtl::WriteFileAtomic(f, "x");
    const TDateTime now = Now();
    ASSERT_TRUE(FileSetDate(old, now - 31));
    ASSERT_TRUE(FileSetDate(fresh, now - 29));

    lots.ActivateLotManagement = false;
    form_->FormShow(nullptr);
    EXPECT_TRUE(FileExists(old));

    lots.ActivateLotManagement = true;
    form_->FormShow(nullptr);
    EXPECT_FALSE(FileExists(old));
    EXPECT_TRUE(FileExists(fresh));
}

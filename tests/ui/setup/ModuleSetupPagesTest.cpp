// The module setup pages on a plain form against the soft PLC simulator: the user PLC timers and
// the tape abort settings with their own "Change", the collet and clamper pages of the OK, and the
// bin slip page with its interlocks, buttons and sealed SQL Server password.
#include "core/GlobalVariable.h"
#include "core/SealedSecret.h"
#include "dblink/BinSlip.h"
#include "plc/ColletOrClamperActivation.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "plc/PLCUserTimers.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Forms.h"
#include "station/Station.h"
#include "tests/plc/ParamBlockFixture.h"
#include "ui/setup/ModuleSetupPages.h"
#include "ui/setup/SetupLinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace modulesetup;

constexpr const char* TimersKey = "\\Software\\Velmarke\\Kavron\\PLC\\UserTimers";
constexpr const char* TapeKey = "\\Software\\Orvo\\TapeSetting";

class ModulePages : public ParamBlockFixture {
protected:
    ModulePages()
    {
        pages_ = new vcl::TPageControl(&form_);
        pages_->setParent(&form_);
        for (auto*& s : sheets_) {
            s = new vcl::TTabSheet(&form_);
            s->setPageControl(pages_);
        }
        links_.StaffID = [] { return AnsiString("S1"); };
        links_.OperatorName = [] { return AnsiString("Ann"); };
        links_.AddLogLine = [this](const AnsiString& line) { lines_.push_back(line); };
        links_.StatusText = [this](const AnsiString& text) { status_.push_back(text); };
        dialogs_.clear();
    }

    // The boxes with this text.
    size_t Boxes(const std::string& text) const
    {
        const auto boxes = dialogs_.boxes();
        return size_t(std::count_if(boxes.begin(), boxes.end(),
                                    [&](const vcl::DialogBox& b) { return b.text == text; }));
    }

    vcl::TForm form_{nullptr};
    vcl::TPageControl* pages_;
    std::array<vcl::TTabSheet*, 4> sheets_{};
    TModulePageLinks links_;
    std::vector<std::string> lines_, status_;
};

// ---- User PLC timers

class TimersPage : public ModulePages {
protected:
    TimersPage()
    {
        links_.UserTimers = [this] { return &timers_; };
        page_ = std::make_unique<TUserPLCTimersPage>(&form_, sheets_[0], links_);
        page_->Fill();
        dialogs_.clear();
    }
    void Change(int answer = vcl::IDYES)
    {
        dialogs_.answer(answer);
        page_->btnChangeUserPLCTimersClick(nullptr);
    }

    CPLCUserTimers timers_;
    std::unique_ptr<TUserPLCTimersPage> page_;
};

TEST_F(TimersPage, ChangeSendsS5TimeWords)
{
    struct Case {
        int row;  // 0 to 19
        const char* set;
        int base;  // item index; -1: a typed text that selects none
        long word;
    };
    const Case cases[] = {{0, "999", 3, 0x3999},
                          {1, "005", 1, 0x1005},
                          {2, "007", -1, 0x0007},
                          {19, "120", 2, 0x2120}};
    page_->chkActivateUserPLCTimers->setChecked(true);
    for (const Case& c : cases) {
        page_->meditTimerSet[size_t(c.row)]->setText(c.set);
        page_->cmbTimeBase[size_t(c.row)]->setItemIndex(c.base);
        if (c.base < 0) page_->cmbTimeBase[size_t(c.row)]->setText("7ms");
    }
    Change();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(Get("DB50.DBW" + std::to_string(2 * c.row)), c.word);
    }
    EXPECT_EQ(Get("DB50.DBW6"), 0x0010) << "an untouched timer keeps its stored word";
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, TimersKey, "TimeBase3"), 0) << "no base is 10 ms";
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, TimersKey, "TimerSet1"), 999);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, TimersKey, "Activated"), 1);
    // The switch line and one line per changed timer, the typed text as the base's After.
    ASSERT_EQ(lines_.size(), 5u);
    EXPECT_NE(lines_[3].find("TimeBase3 Before: \"10ms\", After: \"7ms\""), std::string::npos);
}

// The module setup stays open for its OK after the automatic log-off until the master timer's
// next tick: a page's "Change" writes its block at once, so it asks the level the window was
// opened for of the one pressing, and a refused one sends, stores and audits nothing. The tape
// abort page's "Change" is the same press.
TEST_F(TimersPage, AChangeAfterTheLevelIsGoneSendsNothing)
{
    TGlobalVariable user;
    user.PasswordOk = true;
    user.AccessLevel = 7;  // what the automatic log-off leaves below the window's 8
    static TGlobalVariable* pressing = nullptr;
    pressing = &user;
    StationGlobalVar.Provide([]() -> TGlobalVariable* { return pressing; });
    {
        const setup::ModalOpening held(&form_, 8);
        page_->chkActivateUserPLCTimers->setChecked(true);
        page_->meditTimerSet[0]->setText("999");
        page_->cmbTimeBase[0]->setItemIndex(3);
        Set("DB50.DBW0", 0);
        Change();
        EXPECT_EQ(Get("DB50.DBW0"), 0);
        EXPECT_TRUE(lines_.empty());
        EXPECT_EQ(dialogs_.count(), 1u);
        ASSERT_FALSE(dialogs_.boxes().empty());
        EXPECT_NE(dialogs_.boxes()[0].text.find("Master password is not valid !"),
                  std::string::npos);
        // At the window's level the same press goes out.
        user.AccessLevel = 8;
        dialogs_.clear();
        Change();
        EXPECT_EQ(Get("DB50.DBW0"), 0x3999);
    }
    StationGlobalVar.Provide(nullptr);
}

TEST_F(TimersPage, AuditLines)
{
    EXPECT_TRUE(page_->AuditLines("ST").empty()) << "nothing changed";
    page_->meditTimerSet[6]->setText("010");
    EXPECT_TRUE(page_->AuditLines("ST").empty()) << "leading zeros are the same number";

    page_->meditTimerSet[6]->setText("250");
    EXPECT_EQ(
        page_->AuditLines("ST"),
        std::vector<AnsiString>{
            "ST, S1, Ann, Module Setup (User PLC Timers): \"TimerLabel7:  \", TimeLabel7 "
            "Before: \"Timer Label6\", After: \"Timer Label6\", TimeSet7 Before: \"10\", After: "
            "\"250\", TimeBase7 Before: \"10ms\", After: \"10ms\""});

    page_->meditTimerSet[6]->setText("010");
    page_->edtTimerLabel[1]->setText("timer Label1");  // only a letter's case
    page_->cmbTimeBase[3]->setItemIndex(2);
    const auto lines = page_->AuditLines("ST");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("TimeLabel2 Before: \"Timer Label1\", After: \"timer Label1\""),
              std::string::npos);
    EXPECT_NE(lines[1].find("TimeBase4 Before: \"10ms\", After: \"1s\""), std::string::npos);
}

TEST_F(TimersPage, NoChangesNothingAndSwitchingOffStoresWithoutSending)
{
    page_->meditTimerSet[0]->setText("321");
    Change(vcl::IDNO);
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(timers_.GetTimerSet(1), 10);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, TimersKey, "TimerSet1"), 10);

    timers_.Activated = true;
    timers_.SaveSettings();
    page_->Fill();
    page_->chkActivateUserPLCTimers->setChecked(false);
    page_->meditTimerSet[0]->setText("010");
    Change();
    ASSERT_EQ(lines_.size(), 1u) << "the switch line alone";
    EXPECT_NE(lines_[0].find("\"Activate User PLC timers \", Before: \"1\", After: \"0\""),
              std::string::npos);
    page_->meditTimerSet[0]->setText("400");
    Change();
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, TimersKey, "TimerSet1"), 400) << "stored";
    EXPECT_EQ(Get("DB50.DBW0"), 0x0010) << "not sent while off";
}

TEST_F(TimersPage, LabelsUnlockOnOneChangeAndAreTakenByTheNext)
{
    EXPECT_FALSE(page_->edtTimerLabel[0]->Enabled());
    page_->chkAllowChangeTimerLabels->setChecked(true);
    Change();
    EXPECT_TRUE(page_->edtTimerLabel[0]->Enabled());
    page_->edtTimerLabel[0]->setText("Vacuum delay");
    Change();
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, TimersKey, "TimerLabel1"), "Vacuum delay");
    page_->FormClose();
    EXPECT_FALSE(page_->chkAllowChangeTimerLabels->Checked());
    EXPECT_TRUE(page_->edtTimerLabel[0]->Enabled()) << "the edits keep their state";
}

TEST_F(TimersPage, SoftPlcAwayIsToldOnceAndTheValuesAreSaved)
{
    page_->chkActivateUserPLCTimers->setChecked(true);
    for (int i = 0; i < 20; ++i) page_->meditTimerSet[size_t(i)]->setText("222");
    Sim("LINK DOWN");
    Change();
    EXPECT_EQ(Boxes("Unable to write user timers DB50!!"), 1u);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, TimersKey, "TimerSet20"), 222);
    Sim("LINK UP");
    Change();
    EXPECT_EQ(Get("DB50.DBW38"), 0x0222);
}

// ---- Tape abort settings

class TapePage : public ModulePages {
protected:
    TapePage()
    {
        links_.Tape = [this] { return &tape_; };
        page_ = std::make_unique<TTapeAbortPage>(&form_, sheets_[1], links_);
    }
    void Change()
    {
        dialogs_.answer(vcl::IDYES);
        page_->btnChangePLCTapeClick(nullptr);
    }

    CPLCTape tape_;
    std::unique_ptr<TTapeAbortPage> page_;
};

TEST_F(TapePage, ShowingSendsTheStoredCutterBitAndKeepsTheQABits)
{
    Set("DB51.DBB12", 0x0F);  // QA-sample requests of stations 1 to 4
    tape_.CutterActivateOption = true;
    page_->Fill();
    EXPECT_EQ(Get("DB51.DBB12"), 0x2F);
    EXPECT_EQ(page_->meditTapeAbortLeaderQty[0]->Text(), "000");
}

TEST_F(TapePage, ChangeWhileOffStoresTheQuantitiesAndSendsOnlyTheCutter)
{
    page_->Fill();
    Set("DB51.DBB12", 0x0F);
    page_->meditTapeAbortTrailerQty[0]->setText("015");
    page_->chkCutterActivateOption->setChecked(true);
    page_->cmbTrigger[4]->setItemIndex(-1);
    Change();
    EXPECT_EQ(Get("DB51.DBB12"), 0x2F);
    EXPECT_EQ(Get("DB51.DBW2"), 0);
    EXPECT_EQ(Int(HKEY_CURRENT_USER, TapeKey, "TapeAbortTrailerQty1"), 15);
    EXPECT_EQ(Int(HKEY_CURRENT_USER, TapeKey, "TapeAbortChangeReel"), 0) << "no item is option 0";

    page_->chkActivatePLCTape->setChecked(true);
    page_->meditTapeAbortPreLeaderQty[1]->setText("033");
    Change();
    EXPECT_EQ(Get("DB51.DBW2"), 15);
    EXPECT_EQ(Get("DB51.DBW10"), 33);
    EXPECT_EQ(Get("DB51.DBB12"), 0x2F);
}

TEST_F(TapePage, AuditLines)
{
    tape_.TapeAbortTrailerQty[1] = 12;
    tape_.SaveSettings();
    page_->Fill();
    EXPECT_TRUE(setupaudit::Lines(page_->AuditItems(), "ST", "S1", "Ann").empty());
    page_->meditTapeAbortTrailerQty[0]->setText("015");
    page_->cmbTrigger[4]->setItemIndex(2);
    page_->chkTapeAbortQASampleAutoCut->setChecked(true);
    EXPECT_EQ(setupaudit::Lines(page_->AuditItems(), "ST", "S1", "Ann"),
              (std::vector<AnsiString>{
                  "ST, S1, Ann, Module Setup (Tape Stations - Abort Settings): \"Abort Trailer "
                  "Qty1 \", Before: \"12\", After: \"15\"",
                  "ST, S1, Ann, Module Setup (Tape Stations - Trigger Option): : \"QA Sample Abort "
                  "AutoCut \", Before: \"0\", After: \"1\"",
                  "ST, S1, Ann, Module Setup (Tape Stations - Trigger Option): : \"5. Change Reel "
                  "\", Before: \"XX00\", After: \"XX02\""}));
}

TEST_F(TapePage, SoftPlcAwayIsToldOnceAndTheSettingsAreSaved)
{
    page_->Fill();
    page_->chkActivatePLCTape->setChecked(true);
    page_->meditTapeAbortLeaderQty[0]->setText("044");
    Sim("LINK DOWN");
    Change();
    EXPECT_EQ(Boxes("Unable to write user timers DB51!!"), 1u);
    EXPECT_EQ(dialogs_.count(), 2u) << "the question and that one box";
    EXPECT_EQ(Int(HKEY_CURRENT_USER, TapeKey, "TapeAbortLeaderQty1"), 44);
    EXPECT_EQ(Int(HKEY_CURRENT_USER, TapeKey, "Activated"), 1);
}

TEST_F(TapePage, PageLevel)
{
    bool logged = true;
    int level = 9;
    page_->Links.LoggedIn = [&] { return logged; };
    page_->Links.AccessLevel = [&] { return level; };
    EXPECT_TRUE(page_->PageAllowed());
    level = 8;
    EXPECT_FALSE(page_->PageAllowed());
    tape_.SetLimitPasswordLevel = 5;
    EXPECT_TRUE(page_->PageAllowed());
    logged = false;
    EXPECT_FALSE(page_->PageAllowed());
}

// ---- Collet and clamper pages

class ColletPages : public ModulePages {
protected:
    ColletPages()
    {
        links_.ColletOrClamper = [this] { return &collets_; };
        links_.RequestColletOrClamperDeactivation = [this] {
            return link_.SendManualRequest(TManualRequestId::RequestColletOrClamperDeactivation);
        };
        pages_ = std::make_unique<TColletOrClamperPages>(
            &form_, std::array<vcl::TWinControl*, 3>{sheets_[1], sheets_[2], sheets_[3]}, links_);
        pages_->Fill();
        dialogs_.clear();
    }

    CColletOrClamperActivation collets_;
    TPCPLC link_;
    std::unique_ptr<TColletOrClamperPages> pages_;
};

TEST_F(ColletPages, ChangedPositionsAreAuditedStoredAndRequested)
{
    EXPECT_TRUE(pages_->SaveColletOrClamperPages()) << "nothing changed";
    Scans();
    EXPECT_EQ(LogCount("REQUEST DBX35.6"), 0u);

    pages_->ChkBox[1][9]->setChecked(true);  // checked and unchecked again
    pages_->ChkBox[1][9]->setChecked(false);
    pages_->ChkBox[0][5]->setChecked(true);
    pages_->ChkBox[0][12]->setChecked(true);
    pages_->ChkBox[2][3]->setChecked(true);
    EXPECT_EQ(
        pages_->AuditLines(0, "ST"),
        (std::vector<AnsiString>{
            "ST, S1, Ann, Machine Data Setup (Clamp Or Collet MT1): \"Clamp Or Collet MT1 No: "
            "5 \", Before: \"0\", After: \"1\"",
            "ST, S1, Ann, Machine Data Setup (Clamp Or Collet MT1): \"Clamp Or Collet MT1 No: "
            "12 \", Before: \"0\", After: \"1\""}));
    EXPECT_TRUE(pages_->AuditLines(1, "ST").empty());
    EXPECT_EQ(
        pages_->AuditLines(2, "ST"),
        std::vector<AnsiString>{"ST, S1, Ann, Machine Data Setup (Clamp Or Collet MT3): "
                                "\"Clamp Or Collet MT3 No: 3 \", Before: \"0\", After: \"1\""});

    ASSERT_TRUE(pages_->SaveColletOrClamperPages());
    ASSERT_EQ(lines_.size(), 3u);
    EXPECT_NE(lines_[0].find("MT1 No: 5 "), std::string::npos);
    EXPECT_NE(lines_[1].find("MT1 No: 12 "), std::string::npos);
    EXPECT_NE(lines_[2].find("MT3 No: 3 "), std::string::npos);
    EXPECT_EQ(Get("DB107.DBW332"), 1);
    EXPECT_EQ(Get("DB107.DBW346"), 1);
    EXPECT_EQ(Get("DB127.DBW328"), 1);
    EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, CColletOrClamperActivation::RegistryKey,
                       "DeactivateMT3ColletOrClamperPos3"));
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, CColletOrClamperActivation::RegistryKey,
                  "DeactivateMT3ColletOrClamperPos3"),
              1);
    Scans();
    EXPECT_EQ(LogCount("REQUEST DBX35.6"), 1u);
    EXPECT_EQ(dialogs_.count(), 0u);

    pages_->ChkBox[0][5]->setChecked(false);
    EXPECT_NE(pages_->AuditLines(0, "ST").at(0).find("Before: \"1\", After: \"0\""),
              std::string::npos);
}

TEST_F(ColletPages, SoftPlcAwayCostsOneBoxAndTheNextOkSendsWhatWaits)
{
    pages_->ChkBox[1][1]->setChecked(true);
    Sim("LINK DOWN");
    EXPECT_FALSE(pages_->SaveColletOrClamperPages());
    EXPECT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text,
              "Unable to write Collet Or Clamper Deactivation Status to DB107 !");
    EXPECT_EQ(lines_.size(), 1u);
    Sim("LINK UP");
    dialogs_.clear();
    EXPECT_TRUE(pages_->SaveColletOrClamperPages())
        << "nothing changed, but the flags and request wait";
    EXPECT_EQ(lines_.size(), 1u) << "no second line";
    EXPECT_EQ(Get("DB117.DBW324"), 1);
    Scans();
    EXPECT_EQ(LogCount("REQUEST DBX35.6"), 1u);
    EXPECT_TRUE(pages_->SaveColletOrClamperPages());
    Scans();
    EXPECT_EQ(LogCount("REQUEST DBX35.6"), 1u) << "nothing waits any more";
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(ColletPages, RefusedRequestTellsAndWaits)
{
    bool take = false;
    pages_->Links.RequestColletOrClamperDeactivation = [&] { return take; };
    pages_->ChkBox[2][40]->setChecked(true);
    EXPECT_FALSE(pages_->SaveColletOrClamperPages());
    EXPECT_EQ(dialogs_.last().text,
              "Fail to send \"QV\" manual mode command to PLC for Collet Or Clamper Deactivation "
              "!\nPlease contact for vendor support !");
    EXPECT_EQ(dialogs_.last().caption, "Module Setup - Collet Or Clamper Deactivation");
    EXPECT_EQ(Get("DB127.DBW402"), 1) << "the flags are stored before the request";
    take = true;
    EXPECT_TRUE(pages_->SaveColletOrClamperPages());
    EXPECT_FALSE(pages_->RequestPending);
}

// ---- Bin slip page

class BinSlipPage : public ModulePages {
protected:
    BinSlipPage()
    {
        links_.BinSlip = [this] { return slip_.get(); };
        links_.LoggedIn = [this] { return loggedIn_; };
        links_.AccessLevel = [this] { return level_; };
        links_.BinMappingTag = [] { return 7; };
        links_.ShowBinMapping = [this] { ++mappings_; };
        links_.ShowReprint = [this] { ++reprints_; };
        slip_ = std::make_unique<CBinSlip>();
        page_ = std::make_unique<TBinSlipPage>(&form_, sheets_[0], links_);
        page_->Fill();
        dialogs_.clear();
    }

    std::unique_ptr<CBinSlip> slip_;
    std::unique_ptr<TBinSlipPage> page_;
    bool loggedIn_ = true;
    int level_ = 8;
    int mappings_ = 0, reprints_ = 0;
};

TEST_F(BinSlipPage, BinMappingRefusals)
{
    struct Case {
        const char* name;
        bool loggedIn;
        int level;
        bool stored;        // the feature as OK stored it
        const char* other;  // the stored other grouping folder
        const char* box;    // nullptr: none
        int opened;
    };
    const Case cases[] = {
        {"not logged in", false, 9, true, "\\\\srv\\o\\", nullptr, 0},
        {"below the window's tag", true, 6, true, "\\\\srv\\o\\", nullptr, 0},
        {"feature checked but not stored", true, 7, false, "\\\\srv\\o\\",
         "Bin Slip feature is not activated !\nPlease activate this feature before proceeding "
         "with bin mapping !",
         0},
        {"a stored folder empty", true, 7, true, "",
         "Please fill in and save the Reject, Other and Test Grouping Path\nbefore proceeding with "
         "bin mapping !",
         0},
        {"all there", true, 7, true, "\\\\srv\\o\\", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loggedIn_ = c.loggedIn;
        level_ = c.level;
        slip_->ActivateBinSlip = c.stored;
        slip_->RejectServerFilePath = "\\\\srv\\r\\";
        slip_->OtherServerFilePath = c.other;
        slip_->TestServerFilePath = "\\\\srv\\t\\";
        page_->cbActivatePrintBinSlip->setChecked(true);
        dialogs_.clear();
        status_.clear();
        mappings_ = 0;
        page_->btnBinMapping->Click();
        EXPECT_EQ(mappings_, c.opened);
        if (c.box) {
            ASSERT_EQ(dialogs_.count(), 1u);
            EXPECT_EQ(dialogs_.last().text, c.box);
            EXPECT_EQ(dialogs_.last().caption, "Bin Slip - Bin Mapping");
        } else {
            EXPECT_EQ(dialogs_.count(), 0u);
        }
        if (!c.loggedIn || c.level < 7) {
            EXPECT_EQ(status_, std::vector<std::string>{"Master password is not valid ! "});
        }
        if (c.opened) {
            EXPECT_EQ(status_, (std::vector<std::string>{
                                   "Opening screen for Bin Slip - Bin Mapping.", " "}));
        }
    }
}

TEST_F(BinSlipPage, TestPrintToTheFileSink)
{
    ForceDirectories("BinSlip\\Template");
    {
        std::ofstream t(rtl::NativePath("BinSlip\\Template\\BinSlipSummaryTemplate.prn"));
        t << "N\nA10,10,0,1,1,1,N,\"<lot_no>\"\nA10,40,0,1,1,1,N,\"<bin_qty>\"\nP1\n";
    }
    const std::string sink = rtl::NativePath("slip.prn");
    struct Case {
        const char* name;
        bool feature;
        const char* printer;
        const char* box;
    };
    const std::string file = "file:" + sink;
    const Case cases[] = {
        {"feature off on the page", false, file.c_str(),
         "Must activate Bin Slip feature to use this feature !!"},
        {"no stored printer", true, "", "Must fill in the Printer Name to use this feature !!"},
        {"printed", true, file.c_str(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page_->cbActivatePrintBinSlip->setChecked(c.feature);
        slip_->BinSlipBarcodePrinterName = c.printer;
        dialogs_.clear();
        page_->btnTestPrint->Click();
        if (c.box) {
            ASSERT_EQ(dialogs_.count(), 1u);
            EXPECT_EQ(dialogs_.last().text, c.box);
            EXPECT_FALSE(FileExists(sink));
        } else {
            EXPECT_EQ(dialogs_.count(), 0u);
            EXPECT_EQ(rtl::ReadWholeFile(sink),
                      "N\nA10,10,0,1,1,1,N,\"D22154ES.30\"\nA10,40,0,1,1,1,N,\"51200\"\nP1\n");
            EXPECT_TRUE(FileExists("BinSlip\\TestPrintPrnFile\\TestPrintBinSlip.prn"));
        }
    }
    DeleteFile("BinSlip\\Template\\BinSlipSummaryTemplate.prn");
    dialogs_.clear();
    page_->btnTestPrint->Click();
    EXPECT_EQ(dialogs_.last().caption, "Bin Slip Feature - Copy File");
}

TEST_F(BinSlipPage, Interlocks)
{
    page_->cbActivatePrintBinSlip->setChecked(true);
    EXPECT_TRUE(page_->cbActivateBinSlipSAMBAServer->Checked());
    EXPECT_TRUE(page_->cbActivateBinSlipSqlServer->Checked());
    page_->cbActivateBinSlipSAMBAServer->setChecked(false);
    EXPECT_TRUE(page_->cbActivateBinSlipSAMBAServer->Checked());
    EXPECT_EQ(dialogs_.last().text,
              "Bin slip SAMBA server is required when activate print bin slip feature !!");
    page_->cbActivatePrintBinSlip->setChecked(false);
    EXPECT_FALSE(page_->cbActivateBinSlipSAMBAServer->Checked());
    EXPECT_FALSE(page_->cbActivateBinSlipSqlServer->Checked());
    dialogs_.clear();
    page_->cbActivateEndLotAutoPrintAll->setChecked(true);
    EXPECT_FALSE(page_->cbActivateEndLotAutoPrintAll->Checked());
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "Bin Slip Feature - Activate End Lot Auto Print All");
    dialogs_.clear();
    page_->btnReprint->Click();
    EXPECT_EQ(dialogs_.last().text, "Must activate Bin Slip feature to use this feature !!");
    EXPECT_EQ(reprints_, 0);
    level_ = 0;  // the reprint has no level test
    page_->cbActivatePrintBinSlip->setChecked(true);
    page_->btnReprint->Click();
    EXPECT_EQ(reprints_, 1);
}

TEST_F(BinSlipPage, PasswordIsSealedMaskedAndKept)
{
    page_->editBinSlipSqlServerPassword->setText("s3cret!");
    page_->editBinSlipSqlServerName->setText("SQL01");
    const auto lines = setupaudit::Lines(page_->AuditItems(), "ST", "S1", "Ann");
    EXPECT_EQ(lines, (std::vector<AnsiString>{
                         "ST, S1, Ann, Module Setup - Bin Slip Feature: \"Server Name\", Before: "
                         "\"(local)\", After: \"SQL01\"",
                         "ST, S1, Ann, Module Setup - Bin Slip Feature: \"Server Password\", "
                         "Before: \"********\", After: \"********\""}));
    EXPECT_EQ(page_->editBinSlipSqlServerPassword->PasswordChar(), '*');

    page_->Apply(1);
    const std::string stored = Str(HKEY_LOCAL_MACHINE, CBinSlip::SqlKey, "SqlServerPassword");
    EXPECT_EQ(stored.rfind("sealed1:", 0), 0u);
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_EQ(CBinSlip().GetSqlServerPassword(), "s3cret!");
    EXPECT_TRUE(setupaudit::Lines(page_->AuditItems(), "ST", "S1", "Ann").empty());

    // An older installation's clear password is read and sealed at once.
    PutStr(HKEY_LOCAL_MACHINE, CBinSlip::SqlKey, "SqlServerPassword", "plain");
    EXPECT_EQ(CBinSlip().GetSqlServerPassword(), "plain");
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, CBinSlip::SqlKey, "SqlServerPassword").rfind("sealed1:", 0),
              0u);
    // A sealed text this machine cannot open is kept, not replaced by an empty password.
    PutStr(HKEY_LOCAL_MACHINE, CBinSlip::SqlKey, "SqlServerPassword", "sealed1:AAAA");
    CBinSlip other;
    EXPECT_EQ(other.GetSqlServerPassword(), "");
    other.SetSqlServerName("SQL02");
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, CBinSlip::SqlKey, "SqlServerPassword"), "sealed1:AAAA");
}

TEST_F(BinSlipPage, OtherCustomersSwitchTheFeatureOff)
{
    slip_->ActivateBinSlip = slip_->ActivateSAMBAServer = slip_->ActivateBinSlipSqlServer = true;
    page_->Fill();
    page_->editGroupingPath[0]->setText("\\\\srv\\new\\");
    page_->Apply(0);
    EXPECT_FALSE(slip_->ActivateBinSlip);
    EXPECT_FALSE(slip_->ActivateSAMBAServer);
    EXPECT_FALSE(slip_->ActivateBinSlipSqlServer);
    EXPECT_EQ(slip_->RejectServerFilePath, "") << "nothing else is stored";
    page_->Apply(1);
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, CBinSlip::RegistryKey, "RejectServerFilePath"),
              "\\\\srv\\new\\");
}

TEST_F(ModulePages, TheWindowHostsThePagesOnItsPageControl)
{
    CPLCUserTimers timers;
    CPLCTape tape;
    CColletOrClamperActivation collets;
    CBinSlip slip;
    int level = 9;
    links_.UserTimers = [&] { return &timers; };
    links_.Tape = [&] { return &tape; };
    links_.ColletOrClamper = [&] { return &collets; };
    links_.BinSlip = [&] { return &slip; };
    links_.LoggedIn = [] { return true; };
    links_.AccessLevel = [&] { return level; };
    vcl::TForm window(nullptr);
    window.setName("frmModuleSetupForm");
    TModuleSetupPages pages(window, links_);
    ASSERT_EQ(pages.PageControl->PageCount(), 6);
    EXPECT_EQ(pages.ColletSheets[2]->Name(), "ctlTabColletOrClamperMT3Inactive");
    timers.TimerSet[4] = 125;
    collets.SetMT2Deactivation(7, true);
    pages.FormShow();
    EXPECT_EQ(pages.Timers->meditTimerSet[3]->Text(), "125");
    EXPECT_TRUE(pages.Collets->ChkBox[1][7]->Checked());
    EXPECT_TRUE(pages.TapeSheet->TabVisible());
    EXPECT_FALSE(pages.ColletSheets[0]->TabVisible()) << "level 10 only";
    level = 8;
    pages.FormShow();
    EXPECT_FALSE(pages.TapeSheet->TabVisible()) << "below the tape settings' level";
}

TEST(SealedSecret, RoundTripAndDamage)
{
    AnsiString text, clear;
    ASSERT_TRUE(sealed::Seal("pa55 word", text));
    EXPECT_TRUE(sealed::IsSealed(text));
    ASSERT_TRUE(sealed::Unseal(text, clear));
    EXPECT_EQ(clear, "pa55 word");
    AnsiString again;
    ASSERT_TRUE(sealed::Seal("pa55 word", again));
    EXPECT_NE(again, text) << "a fresh nonce every time";
    text[text.size() - 3] = text[text.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(sealed::Unseal(text, clear));
    EXPECT_EQ(clear, "");
    EXPECT_FALSE(sealed::Unseal("sealed1:!!", clear));
}

}  // namespace

// The machine data setup window against the soft PLC of this process: its registry group on a
// fresh machine, Save & Send's field checks before anything is audited, sent or stored, the
// transfers of each page (DB11 words, DB14 bytes, the mailbox), the change audit, the access
// rules, and the retest, QA and tape-sample pages.
#include "core/GlobalVariable.h"
#include "links/tester/Tester.h"
#include "model/HighYieldBinSorter.h"
#include "platform/plc32/TestHooks.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"
#include "tests/support/RegistryWriteLock.h"
#include "plc/PLCTape.h"
#include "tests/support/TestHome.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "ui/main/SystemLog.h"
#include "ui/setup/MachineDataFields.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/ModuleSetupForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kKey = "Software\\KAVRON\\MachineData";

class MachineDataSetup : public kvtest::ErrorWindowFixture {
protected:
    MachineDataSetup()
    {
        // The soft PLC takes each mailbox command before the next one is offered.
        hook_.emplace([this](plc32::test::Call call, char area, int db) {
            if (call != plc32::test::Call::Read && area == 'D' && db == 9) {
                Scans();
                if (onDB9Write_) onDB9Write_();
            }
            if (call == plc32::test::Call::Read && area == 'D' && db == 11 && onDB11Read_)
                onDB11Read_();
        });
        log_ = std::make_unique<TfrmSystemLog>(nullptr);
        frmSystemLog = log_.get();
        main_->txtStaffID->setCaption("S123");
        main_->lblOperator->setCaption("Ann Lee");
    }
    ~MachineDataSetup() override
    {
        frmMachineDataSetup = nullptr;
        form_.reset();
        frmSystemLog = nullptr;
        log_.reset();
    }
    TfrmMachineDataSetup& Create()
    {
        form_ = std::make_unique<TfrmMachineDataSetup>(nullptr);
        frmMachineDataSetup = form_.get();
        form_->DoCreate();
        dialogs_.clear();
        Sim("LOG CLEAR");
        return *form_;
    }
    TfrmMachineDataSetup& Form() { return *form_; }
    TGlobalVariable& G() { return *main_->GlobalVar; }
    void LogIn(int level) { main_->SetLoginState(level > 0, int16_t(level), "S123", "Ann Lee"); }
    void Show(vcl::TTabSheet* page)
    {
        Form().ctlMachineSetup->setActivePage(page);
        Form().ctlMachineSetupChange(nullptr);
    }
    std::vector<std::string> AuditLines() const
    {
        std::vector<std::string> out;
        const auto& lines = *log_->txtRESystemLog->Lines();
        for (int i = lines.Count() - 1; i >= 0; --i) out.push_back(lines[i]);  // oldest first
        return out;
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes()) out.push_back(b.caption + ": " + b.text);
        return out;
    }
    std::vector<std::string> Mailbox() const
    {
        std::vector<std::string> out;
        for (const std::string& e : Log())
            if (e.rfind("MAILBOX", 0) == 0) out.push_back(e);
        return out;
    }
    static int Stored(const char* name)
    {
        TRegistry reg;
        reg.OpenKey(kKey, false);
        return reg.ValueExists(name) ? reg.ReadInteger(name) : -1;
    }

    std::optional<plc32::test::ScopedCallHook> hook_;
    std::function<void()> onDB11Read_, onDB9Write_;
    std::unique_ptr<TfrmSystemLog> log_;
    std::unique_ptr<TfrmMachineDataSetup> form_;
};

TEST_F(MachineDataSetup, AFreshMachineGetsTheKeyShowsItsDefaultsAndSendsThem)
{
    Create();
    EXPECT_EQ(Stored("BinLimit"), 2000);
    EXPECT_EQ(Stored("TubeLimit"), 200);
    for (int t = 1; t <= 24; ++t) {
        EXPECT_EQ(Stored(("Tube" + std::to_string(t) + "BinNo").c_str()), t);
        char shown[8];
        std::snprintf(shown, sizeof shown, "%04d", t);
        EXPECT_EQ(Form().meTubeBinNo[size_t(t - 1)]->EditText(), shown);
    }
    EXPECT_EQ(Form().meBinLimit->EditText(), "02000");
    EXPECT_EQ(Form().meTubeLimit->EditText(), "0200");
    EXPECT_EQ(Get("DB11.DBW144"), 200);
    EXPECT_EQ(Get("DB11.DBW106"), 1);   // tube 1
    EXPECT_EQ(Get("DB11.DBW204"), 24);  // tube 24
    EXPECT_FALSE(Form().ctlTabTape8->TabVisible());
    EXPECT_FALSE(Form().ctlTabTapeNo[0]->TabVisible());  // no station activated
}

TEST_F(MachineDataSetup, MissingValuesOfAnExistingKeyGetTheirDefaults)
{
    {
        TRegistry reg;
        reg.OpenKey(kKey, true);
        reg.WriteInteger("Tube3BinNo", 7);
        reg.WriteInteger("TubeLimit", 150);
    }
    Create();
    EXPECT_EQ(Stored("BinLimit"), 2000);
    EXPECT_EQ(Stored("Tube4BinNo"), 4);
    EXPECT_EQ(Form().meTubeBinNo[2]->EditText(), "0007");
    EXPECT_EQ(Form().meTubeBinNo[3]->EditText(), "0004");
    EXPECT_EQ(Form().meTubeLimit->EditText(), "0150");
}

// A field Save & Send refuses: its box, no audit line (a station switched on in the same press
// stays unaudited), no mailbox command, nothing stored.
TEST_F(MachineDataSetup, ARefusedFieldWritesNoLineSendsAndStoresNothing)
{
    struct Case {
        const char* name;
        const char* text;
        const char* box;
    } cases[] = {
        {"meTubeLimit", "0", "Machine Data Setup: The Value must be greater than zero"},
        {"meTubeLimit", "", "Machine Data Setup: The Value must be greater than zero"},
        {"meTubeLimit", "2001",
         "Machine Data Setup - KeyIn Value: The Value must not more than 2000"},
        {"meBinLimit", "0",
         "Machine Data Setup - Sorter Bin Limit: The Value must be greater than zero"},
        {"meBinLimit", "32001",
         "Machine Data Setup - Sorter Bin Limit: The Value must not more than 32000"},
        {"txtMEDefaultLeader", "", "Machine Data Setup: The Value must be greater than zero"},
        {"txtMEDefaultTrailer", "abc", "Machine Data Setup: The Value must be greater than zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " \"" + c.text + "\"");
        LogIn(10);
        Create();
        Show(Form().ctlTabTube);
        Form().chkTS[0]->setChecked(!G().ActivatedTS1);
        Form().find<vcl::TMaskEdit>(c.name)->setText(c.text);
        const int tubeLimit = Stored("TubeLimit"), binLimit = Stored("BinLimit");
        dialogs_.clear();
        Form().btnSaveAndSendClick(nullptr);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
        EXPECT_TRUE(AuditLines().empty());
        EXPECT_TRUE(Mailbox().empty());
        EXPECT_EQ(Stored("TubeLimit"), tubeLimit);
        EXPECT_EQ(Stored("BinLimit"), binLimit);
        EXPECT_NE(G().ActivatedTS1, Form().chkTS[0]->Checked());
    }
}

// The window stays open, or minimised, after its user left: Save & Send asks the level of the one
// who presses it, as OK does, and below it sends and stores nothing.
TEST_F(MachineDataSetup, SaveAndSendAsksTheLevelOfTheOneWhoPressesIt)
{
    for (int level : {TfrmMachineDataSetup::kWindowLevel - 1, 0}) {
        SCOPED_TRACE(level ? "a lower login" : "logged out");
        LogIn(10);
        Create();
        Show(Form().ctlTabTube);
        const int tubeLimit = Stored("TubeLimit"), sent = Get("DB11.DBW144");
        Form().meTubeLimit->setText(tubeLimit == 1500 ? "1600" : "1500");
        LogIn(level);
        dialogs_.clear();
        Form().btnSaveAndSendClick(nullptr);
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_NE(dialogs_.boxes()[0].text.find("Master password is not valid !"),
                  std::string::npos);
        EXPECT_EQ(Stored("TubeLimit"), tubeLimit);
        EXPECT_EQ(Get("DB11.DBW144"), sent);
        EXPECT_TRUE(Mailbox().empty());
        EXPECT_TRUE(AuditLines().empty());
    }
}

TEST_F(MachineDataSetup, TheLimitsAtTheirTopAreTaken)
{
    LogIn(10);
    Create();
    Show(Form().ctlTabTube);
    Form().meTubeLimit->setText("2000");
    Form().btnSaveAndSendClick(nullptr);
    EXPECT_EQ(Stored("TubeLimit"), 2000);
    EXPECT_EQ(Get("DB11.DBW144"), 2000);
    Show(Form().ctlTabBinSorter);
    Form().meBinLimit->setText("32000");
    Form().btnSaveAndSendClick(nullptr);
    EXPECT_EQ(Stored("BinLimit"), 32000);
    EXPECT_EQ(Mailbox(), std::vector<std::string>{"MAILBOX BL 32000"});
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Machine Data Setup: Sending Done",
                                                 "Machine Data Setup: Sending Done"}));
}

// The tube page writes its own words of DB11: a word of the same stretch that the soft PLC
// changes between the read and the write keeps the soft PLC's value.
TEST_F(MachineDataSetup, TubePageWritesOnlyItsOwnWordsOfDB11)
{
    LogIn(8);
    Create();
    Show(Form().ctlTabTube);
    Form().FormResize(nullptr);
    Form().meTubeLimit->setText("0150");
    Form().meTubeBinNo[4]->setText("0042");
    onDB11Read_ = [this] { Set("DB11.DBW110", 777); };  // between tubes 2 and 3
    Form().btnSaveAndSendClick(nullptr);
    onDB11Read_ = nullptr;
    EXPECT_EQ(Get("DB11.DBW110"), 777);
    EXPECT_EQ(Get("DB11.DBW144"), 150);
    EXPECT_EQ(Get("DB11.DBW116"), 42);  // tube 5
    EXPECT_EQ(Stored("TubeLimit"), 150);
    EXPECT_EQ(Stored("Tube5BinNo"), 42);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Machine Data Setup: Sending Done"});
}

TEST_F(MachineDataSetup, TapePageSendsItsStationAndTheCommandsOnlyWhenActivated)
{
    main_->PLCTape->TapeAbortSaveNSend = 1;
    LogIn(TfrmMachineDataSetup::kWindowLevel);  // Save & Send asks it of the one pressing
    Create();
    G().ActivatedTS1 = true;
    G().Tape1SizeSet = 3000;
    G().Tape1LeaderSet = 40;
    G().Tape3SizeSet = 2500;
    G().MCBinForTape3MCResult1 = 7;
    Form().FormActivate(nullptr);
    Show(Form().ctlTabTapeNo[0]);
    Form().btnSaveAndSendClick(nullptr);
    EXPECT_EQ(Get("DB11.DBW46"), 3000);
    EXPECT_EQ(Get("DB11.DBW48"), 40);
    EXPECT_EQ(Mailbox(), (std::vector<std::string>{"MAILBOX D1 3000",
                                                   "MAILBOX MO " + std::to_string(0x3031)}));
    Sim("LOG CLEAR");
    EXPECT_TRUE(Form().SendTape3Settings(1));
    EXPECT_EQ(Get("DB11.DBW62"), 2500);
    EXPECT_EQ(Get("DB11.DBW98"), 7);
    EXPECT_TRUE(Mailbox().empty());
}

TEST_F(MachineDataSetup, ABusyMailboxIsReportedAndLeavesTheBinLimitUnstoredAndUnaudited)
{
    LogIn(TfrmMachineDataSetup::kWindowLevel);  // Save & Send asks it of the one pressing
    Create();
    Show(Form().ctlTabBinSorter);
    Form().meBinLimit->setText("05000");
    Sim("MAILBOX BUSY");
    ASSERT_TRUE(main_->PCPLC->SendPlcCommand("LC", 0));  // left in the mailbox
    Form().btnSaveAndSendClick(nullptr);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Machine Data Setup: Fail to sent the Limit on each Bin No !",
                           "Machine Data Setup: Fail to send !"}));
    EXPECT_EQ(Stored("BinLimit"), 2000);
    EXPECT_TRUE(AuditLines().empty());
    // A tape station's send reports the refused command too.
    G().ActivatedTS1 = true;
    dialogs_.clear();
    EXPECT_FALSE(Form().SendTape1Settings(1));
}

// A value the soft PLC refused is not stored by the next Save & Send of the other page: the
// registry keeps the value the soft PLC holds, with no line for the refused one.
TEST_F(MachineDataSetup, ARefusedSendIsNotStoredByTheOtherPagesSaveAndSend)
{
    LogIn(8);
    Create();
    Show(Form().ctlTabBinSorter);
    Form().meBinLimit->setText("05000");
    Sim("MAILBOX BUSY");
    ASSERT_TRUE(main_->PCPLC->SendPlcCommand("LC", 0));  // left in the mailbox: "BL" refused
    Form().btnSaveAndSendClick(nullptr);
    ASSERT_EQ(Stored("BinLimit"), 2000);
    Show(Form().ctlTabTube);
    Form().meTubeLimit->setText("0150");
    Form().btnSaveAndSendClick(nullptr);
    EXPECT_EQ(Stored("TubeLimit"), 150);
    EXPECT_EQ(Stored("BinLimit"), 2000);
    for (const std::string& line : AuditLines())
        EXPECT_EQ(line.find("Bin Sorter Limit"), std::string::npos) << line;

    // The tube bin numbers refused (their write of DB11 fails), then the bin limit sent.
    Sim("MAILBOX FREE");
    Scans();
    dialogs_.clear();
    Form().meTubeBinNo[4]->setText("0042");
    int reads = 0;
    onDB11Read_ = [&] {
        if (++reads == 2) Sim("FAULT DB11 UNWRITABLE");  // after the tube limit's read and write
    };
    Form().btnSaveAndSendClick(nullptr);
    onDB11Read_ = nullptr;
    Sim("FAULT CLEAR");
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Machine Data Setup: Fail to sent the Tube/Bin numbers !",
                                        "Machine Data Setup: Fail to send !"}));
    ASSERT_EQ(Stored("Tube5BinNo"), 5);
    Show(Form().ctlTabBinSorter);
    Form().meBinLimit->setText("03000");
    Form().btnSaveAndSendClick(nullptr);
    EXPECT_EQ(Stored("BinLimit"), 3000);
    EXPECT_EQ(Stored("Tube5BinNo"), 5);
    EXPECT_EQ(Get("DB11.DBW116"), 5);
}

TEST_F(MachineDataSetup, ActivationPageSendsTheStationBytesOfDB14)
{
    LogIn(TfrmMachineDataSetup::kWindowLevel);  // Save & Send asks it of the one pressing
    Create();
    Show(Form().ctlTabActivate);
    Form().chkTS[1]->setChecked(true);
    Form().btnSaveAndSendClick(nullptr);
    EXPECT_EQ(Get("DB14.DBB11"), 1);  // station 2
    EXPECT_EQ(Get("DB14.DBB9"), 0);
    EXPECT_TRUE(G().ActivatedTS2);
    EXPECT_TRUE(Form().ctlTabTapeNo[1]->TabVisible());
    EXPECT_EQ(AuditLines().size(), 1u);
}

TEST_F(MachineDataSetup, FeederPageSendsNothingAndStoresThePages)
{
    LogIn(TfrmMachineDataSetup::kWindowLevel);  // Save & Send asks it of the one pressing
    Create();
    Show(Form().ctlTabFeeder);
    const bool trigger = G().LotEndTriggerSLEndLot;
    Form().chkLotEndTriggerSLEndLot->setChecked(!trigger);
    Form().ChkBoxClamp[2]->setChecked(true);
    Form().btnSaveAndSendClick(nullptr);
    EXPECT_TRUE(Mailbox().empty());
    EXPECT_EQ(G().LotEndTriggerSLEndLot, !trigger);
    EXPECT_TRUE(G().ClampNo3);
    EXPECT_TRUE(G().HolderNo3);
    EXPECT_EQ(AuditLines().size(), 1u);  // the clamp is no audited item
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Machine Data Setup: Sending Done"});
}

// A tape station whose module the module setup does not have cannot be switched on: showing the
// activation page disables its box and unchecks it.
TEST_F(MachineDataSetup, AStationWithoutItsModuleIsUncheckedOnTheActivationPage)
{
    auto module = std::make_unique<TfrmModuleSetupForm>(nullptr);
    frmModuleSetupForm = module.get();
    auto* box = module->find<vcl::TCheckBox>("cbTS1");
    if (!box) {
        box = new vcl::TCheckBox(module.get());
        box->setName("cbTS1");
    }
    box->setChecked(false);
    Create();
    Form().chkTS[0]->setChecked(true);
    Show(Form().ctlTabActivate);
    EXPECT_FALSE(Form().chkTS[0]->Checked());
    EXPECT_FALSE(Form().chkTS[0]->Enabled());
    EXPECT_FALSE(main_->pnlTape[0]->Visible());
    box->setChecked(true);
    Show(Form().ctlTabActivate);
    EXPECT_TRUE(Form().chkTS[0]->Enabled());
    frmModuleSetupForm = nullptr;
}

TEST_F(MachineDataSetup, AuditLinesOfEveryItemMatchTheGoldenFile)
{
    G().DefaultLeader = 10;
    G().DefaultTrailer = 20;
    LogIn(10);
    Create();
    Form().FormResize(nullptr);
    Show(Form().ctlTabTube);
    for (vcl::TCheckBox* b : {Form().chkLotEndClearFeeder, Form().chkLotEndTriggerSLEndLot,
                              Form().chkTapeConEmptyPocket})
        b->setChecked(!b->Checked());
    Form().chkAutomatedEndLotWithClearFeed->setChecked(true);
    for (vcl::TCheckBox* b : Form().chkTS) b->setChecked(true);
    Form().txtMEDefaultLeader->setText("11");
    Form().txtMEDefaultTrailer->setText("21");
    Form().meTubeLimit->setText("0300");
    for (int t = 0; t < 24; ++t) {
        char text[8];
        std::snprintf(text, sizeof text, "%04d", 30 + t);
        Form().meTubeBinNo[size_t(t)]->setText(text);
    }
    Form().btnSaveAndSendClick(nullptr);
    Show(Form().ctlTabBinSorter);
    Form().meBinLimit->setText("04000");
    Form().btnSaveAndSendClick(nullptr);
    // A shown value equal to the stored one ("0300" against 300) gives no line.
    Form().btnSaveAndSendClick(nullptr);

    std::ostringstream got;
    for (const std::string& l : AuditLines()) got << l << "\n";
    const std::filesystem::path golden =
        std::filesystem::path(kvtest::SourceDir()) / "tests/ui/setup/golden/MachineDataAudit.txt";
    std::ifstream in(golden);
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(got.str(), want.str());
}

TEST_F(MachineDataSetup, TubePageLevels)
{
    Create();
    LogIn(4);
    Show(Form().ctlTabTube);
    EXPECT_EQ(Form().ctlMachineSetup->ActivePage(), Form().ctlTabClampsActive);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Machine Data Setup: Master password is not valid (>= Level 5)"});
    dialogs_.clear();
    LogIn(5);
    Show(Form().ctlTabTube);
    Form().FormResize(nullptr);
    EXPECT_EQ(Form().ctlMachineSetup->ActivePage(), Form().ctlTabTube);
    EXPECT_TRUE(Form().meTubeBinNo[0]->ReadOnly());
    Form().meTubeBinNoEnter(Form().meTubeBinNo[0]);
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{
                  "Machine Data Setup - TubeBin: To change or edit, use > Level 8 password!"});
    LogIn(8);
    Form().FormResize(nullptr);
    EXPECT_FALSE(Form().meTubeBinNo[0]->ReadOnly());
}

// The bin edits were opened for a level-8 user; a lower login of the window's own level leaves
// them open until the next resize. Save & Send asks the level of the one who presses it: what
// the bin edits hold is refused whole, the tube limit with it.
TEST_F(MachineDataSetup, TubeBinsTypedAfterALowerLoginAreNotSent)
{
    for (int level : {TfrmMachineDataSetup::kWindowLevel, 7}) {
        SCOPED_TRACE(level);
        LogIn(8);
        Create();
        Show(Form().ctlTabTube);
        Form().FormResize(nullptr);
        ASSERT_FALSE(Form().meTubeBinNo[0]->ReadOnly());
        const int bin = Stored("Tube1BinNo"), sent = Get("DB11.DBW106");
        const int limit = Stored("TubeLimit");
        const size_t lines = AuditLines().size();
        ASSERT_NE(bin, 17);
        LogIn(level);
        Form().meTubeBinNo[0]->setText("0017");
        Form().meTubeLimit->setText(limit == 150 ? "0160" : "0150");
        dialogs_.clear();
        Form().btnSaveAndSendClick(nullptr);
        EXPECT_EQ(Boxes(),
                  std::vector<std::string>{
                      "Machine Data Setup - TubeBin: To change or edit, use > Level 8 password!"});
        EXPECT_EQ(Stored("Tube1BinNo"), bin);
        EXPECT_EQ(Get("DB11.DBW106"), sent);
        EXPECT_EQ(Stored("TubeLimit"), limit);
        EXPECT_EQ(AuditLines().size(), lines);
        EXPECT_TRUE(Form().meTubeBinNo[0]->ReadOnly());
        EXPECT_EQ(Form().meTubeBinNo[0]->EditText(), mdfields::Pad(bin, 4));
        // With the bins as stored, the page's own level sends the tube limit.
        dialogs_.clear();
        Form().btnSaveAndSendClick(nullptr);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Machine Data Setup: Sending Done"});
        EXPECT_NE(Stored("TubeLimit"), limit);
        EXPECT_EQ(Stored("Tube1BinNo"), bin);
    }
}

TEST_F(MachineDataSetup, CancelPutsTheTapePanelsBackAndOkStoresTheEmptyPocketOption)
{
    Create();
    LogIn(TfrmMachineDataSetup::kWindowLevel);  // OK checks the level of the one who presses it
    G().ActivatedTS1 = true;
    Form().FormActivate(nullptr);
    Form().chkTS[0]->setChecked(false);
    EXPECT_FALSE(main_->pnlTape[0]->Visible());
    Form().btnCancelClick(nullptr);
    EXPECT_TRUE(main_->pnlTape[0]->Visible());
    EXPECT_TRUE(G().ActivatedTS1);

    Form().chkTapeConEmptyPocket->setChecked(true);
    Form().btnOKClick(nullptr);
    EXPECT_TRUE(G().UseTapeConsecutiveEmptyPocket);
    EXPECT_TRUE(AuditLines().empty());

    // Logged down below the window's level while it was open (the automatic log-off): its OK
    // stores nothing.
    LogIn(TfrmMachineDataSetup::kWindowLevel - 1);
    dialogs_.clear();
    Form().chkTapeConEmptyPocket->setChecked(false);
    Form().btnOKClick(nullptr);
    EXPECT_TRUE(G().UseTapeConsecutiveEmptyPocket);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_NE(dialogs_.boxes()[0].text.find("Master password is not valid !"), std::string::npos);
}

TEST_F(MachineDataSetup, RetestDownloadSendsTheSwitchAndBins)
{
    LogIn(TfrmMachineDataSetup::kWindowLevel);  // the press asks it of the one pressing
    Create();
    for (bool on : {false, true}) {
        Sim("LOG CLEAR");
        Form().chkActivateRetest->setChecked(on);
        Form().cmbBin1->setItemIndex(3);
        Form().cmbBin1Click(nullptr);
        Form().cmbBin2->setItemIndex(4);
        Form().cmbBin2Click(nullptr);
        G().TotalUnitTested = 50;
        Form().btnRetestClick(nullptr);
        EXPECT_EQ(G().TotalUnitTested, 0);
        EXPECT_EQ(Mailbox(),
                  (std::vector<std::string>{"MAILBOX RT " + std::to_string(on ? 0x3031 : 0x3030),
                                            "MAILBOX RA 3", "MAILBOX RB 4"}));
    }
}

TEST_F(MachineDataSetup, QASamplingSizeIsCheckedBeforeItIsSent)
{
    struct Case {
        const char* text;
        long word;
        const char* box;
    } cases[] = {{"2000", 2000, nullptr},
                 {"2001", 0, "Machine Data Setup - KeyIn Value: The Value must not more than 2000"},
                 {"0", 0, "Machine Data Setup: The Value must be greater than zero"},
                 {"-1", 0, "Machine Data Setup - KeyIn Value: The Value must not more than 2000"},
                 {"x", 0, "Machine Data Setup: The Value must be greater than zero"}};
    LogIn(TfrmMachineDataSetup::kWindowLevel);  // the press asks it of the one pressing
    Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Set("DB11.DBW126", 0);
        dialogs_.clear();
        Form().txtQASamplingSize->setText(c.text);
        Form().btnQAClick(nullptr);
        EXPECT_EQ(Get("DB11.DBW126"), c.word);
        EXPECT_EQ(Boxes(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
}

// The presses of the retest, QA and tape-sample pages act on the soft PLC at once. The window
// stays up across log-outs until the master timer's next tick: each press asks the level of the
// one pressing, as OK and Save & Send do, and a refused one sends nothing and stores nothing.
TEST_F(MachineDataSetup, EveryPressThatActsAtOnceAsksTheLevelOfTheOneWhoPressesIt)
{
    struct Case {
        const char* name;
        std::function<void(TfrmMachineDataSetup&)> press;
        std::function<bool()> acted;  // what the press does to the soft PLC or the settings
    };
    const Case cases[] = {
        {"Send QA",
         [](TfrmMachineDataSetup& f) {
             f.txtQASamplingSize->setText("66");
             f.btnQAClick(nullptr);
         },
         [this] { return Get("DB11.DBW126") == 66; }},
        {"Retest reset",
         [this](TfrmMachineDataSetup& f) {
             G().TotalUnitTested = 50;
             f.btnRetestClick(nullptr);
         },
         [this] { return !Mailbox().empty() || G().TotalUnitTested != 50; }},
        {"TS sampling",
         [this](TfrmMachineDataSetup& f) {
             main_->PLCTape->TapeAbortQASampleAutoCut = true;
             f.btnTSSamplingClick(5);
         },
         [this] { return Get("DB51.DBX16.0") == 1 || Form().TapeSampleRequest[4]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reset = [this] {
            Set("DB11.DBW126", 0);
            Set("DB51.DBX16.0", 0);
            Sim("LOG CLEAR");
            dialogs_.clear();
        };
        // At the window's level the press acts.
        LogIn(TfrmMachineDataSetup::kWindowLevel);
        Create();
        reset();
        c.press(Form());
        EXPECT_TRUE(c.acted());
        EXPECT_EQ(dialogs_.count(), 0u);
        for (int level : {TfrmMachineDataSetup::kWindowLevel - 1, 0}) {
            SCOPED_TRACE(level ? "a lower login" : "logged out");
            LogIn(10);
            Create();
            Form().setWindowState(vcl::wsNormal);
            LogIn(level);
            reset();
            c.press(Form());
            EXPECT_FALSE(c.acted());
            ASSERT_EQ(dialogs_.count(), 1u);
            EXPECT_NE(dialogs_.boxes()[0].text.find("Master password is not valid !"),
                      std::string::npos);
            EXPECT_EQ(Form().WindowState(), vcl::wsMinimized);
            EXPECT_TRUE(AuditLines().empty());
        }
    }
}

TEST_F(MachineDataSetup, RetestMonitorRatesLimitAndCap)
{
    Create();
    G().RetestRateLimit = 10.0f;
    G().TotalUnitTested = 0;
    Form().ShowRetestMonitor();
    EXPECT_EQ(Form().lbl1stBinNoRate->Caption(), "NA");
    G().TotalUnitTested = 50000;
    G().FirstBinNoCounter = 4999;   // 9.998 %: below the limit
    G().SecondBinNoCounter = 5000;  // 10.000 %: at the limit, not above
    Form().ShowRetestMonitor();
    EXPECT_EQ(Form().lbl1stBinNoRate->Caption(), "9.998");
    EXPECT_EQ(Form().lbl2ndBinNoRate->Caption(), "10.000");
    EXPECT_NE(Form().lbl2ndBinNoRate->Color(), vcl::clRed);
    G().SecondBinNoCounter = 5001;
    Form().ShowRetestMonitor();
    EXPECT_EQ(Form().lbl2ndBinNoRate->Color(), vcl::clRed);
    G().TotalUnitTested = 59999;
    G().FirstBinNoCounter = 59999;
    Form().ShowRetestMonitor();
    EXPECT_EQ(Form().lbl1stBinNoRate->Caption(), "100.000");
    EXPECT_EQ(Form().lblRetestRateLimit->Caption(), "10.000");
    G().TotalUnitTested = 60000;
    G().RetestRateLimit = 20.0f;
    Form().ShowRetestMonitor();
    EXPECT_EQ(Form().lblRetestRateLimit->Caption(), "10.000");
    EXPECT_NE(Memo().Text().find("DUT has exceeded 60,000, reset the setting"), std::string::npos);
}

TEST_F(MachineDataSetup, TapeSampleRequestSetsItsDB51BitOnlyWithAutoCut)
{
    LogIn(TfrmMachineDataSetup::kWindowLevel);  // the press asks it of the one pressing
    Create();
    for (bool autoCut : {false, true}) {
        Set("DB51.DBX16.0", 0);
        main_->PLCTape->TapeAbortQASampleAutoCut = autoCut;
        Form().btnTSSamplingClick(5);
        EXPECT_TRUE(Form().TapeSampleRequest[4]);
        EXPECT_FALSE(Form().btnTSSampling[4]->Enabled());
        EXPECT_EQ(Get("DB51.DBX16.0"), autoCut ? 1 : 0);
        Form().EndTapeSampleRequest(5);
        EXPECT_FALSE(Form().TapeSampleRequest[4]);
        EXPECT_TRUE(Form().btnTSSampling[4]->Enabled());
    }
}

// With high-yield bins on, the container limit is checked with the others and an empty edit is
// refused rather than sent as "HL" 0.
TEST_F(MachineDataSetup, HighYieldLimitIsCheckedAndSentWithTheBinLimit)
{
    auto tester = std::make_unique<TfrmTester>(nullptr);
    frmTester = tester.get();
    tester->HighYieldBinSorter->Activated = true;
    LogIn(TfrmMachineDataSetup::kWindowLevel);  // Save & Send asks it of the one pressing
    Create();
    EXPECT_TRUE(Form().grpHighYieldBinLimit->Visible());
    Show(Form().ctlTabBinSorter);
    Form().meHighYieldBinLimit->setText("");
    Form().btnSaveAndSendClick(nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Machine Data Setup - High Yield Bin  Sorter "
                                                "Limit: The Value must be greater than zero"});
    EXPECT_FALSE(Form().SendHighYieldBinLimit());
    EXPECT_TRUE(Mailbox().empty());
    dialogs_.clear();
    Form().meHighYieldBinLimit->setText("01500");
    Form().btnSaveAndSendClick(nullptr);
    EXPECT_EQ(Mailbox(), (std::vector<std::string>{"MAILBOX BL 2000", "MAILBOX HL 1500"}));
    EXPECT_EQ(tester->HighYieldBinSorter->BinQtyLimit, 1500);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Machine Data Setup: Sending Done"});

    // "HL" refused: the bin limit is sent and stored and has its line; the pages are not
    // stored, so a station switched on in the same press has none, and the high-yield limit the
    // soft PLC did not take is not stored either (the next start sends what is stored).
    dialogs_.clear();
    Sim("LOG CLEAR");
    Form().meBinLimit->setText("03000");
    Form().meHighYieldBinLimit->setText("02500");
    Form().chkTS[2]->setChecked(true);
    onDB9Write_ = [this] {
        Sim("MAILBOX BUSY");
        Set("DB9.DBW14", 0x4142);  // a command the soft PLC does not take
    };
    Form().btnSaveAndSendClick(nullptr);
    onDB9Write_ = nullptr;
    EXPECT_EQ(Mailbox(), std::vector<std::string>{"MAILBOX BL 3000"});
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{
                  "Machine Data - High Yield Bin Setup: Fail to send High Yield Bin Limit to PLC",
                  "Machine Data Setup - High Yield Bin Limit: Unable to send HL command to PLC "
                  "for High Yield Bin Limit"}));
    EXPECT_EQ(Stored("BinLimit"), 3000);
    EXPECT_FALSE(G().ActivatedTS3);
    EXPECT_EQ(tester->HighYieldBinSorter->BinQtyLimit, 1500);
    ASSERT_EQ(AuditLines().size(), 1u);
    EXPECT_NE(AuditLines()[0].find("(Bin Sorter): \"Bin Sorter Limit \", Before: \"2000\", "
                                   "After: \"3000\""),
              std::string::npos);

    // The next start loads the stored limit and its window sends that one, the one the soft PLC
    // holds.
    EXPECT_EQ(CHighYieldBinSorter(40).BinQtyLimit, 1500);
    Set("DB9.DBW14", 0);
    Sim("MAILBOX FREE");
    Sim("LOG CLEAR");
    form_ = std::make_unique<TfrmMachineDataSetup>(nullptr);
    frmMachineDataSetup = form_.get();
    form_->DoCreate();
    EXPECT_EQ(Mailbox(), (std::vector<std::string>{"MAILBOX BL 3000", "MAILBOX HL 1500"}));
    EXPECT_EQ(Form().meHighYieldBinLimit->EditText(), "01500");
    frmMachineDataSetup = nullptr;
    form_.reset();
    frmTester = nullptr;
}

TEST(MachineDataFields, NumbersAreReadWholeOrNotAtAll)
{
    using mdfields::ReadNumber;
    EXPECT_EQ(ReadNumber("0150"), 150);
    EXPECT_EQ(ReadNumber(" 42 "), 42);
    EXPECT_EQ(ReadNumber("-1"), -1);
    EXPECT_EQ(ReadNumber("2147483647"), 2147483647);
    for (const char* bad : {"", " ", "abc", "12a", "99999999999", "1 2", "-", "0x10"})
        EXPECT_FALSE(ReadNumber(bad)) << bad;
}

// A settings file that takes nothing now (another process holds it): Save & Send sends and
// audits what the soft PLC took but does not say "Sending Done", nor does OK pass silently,
// while a restart would bring back the values before them.
TEST_F(MachineDataSetup, ValuesTheSettingsFileDoesNotTakeAreNeitherToldSentNorSaved)
{
    const std::vector<std::string> notStored{std::string("Machine Data Setup: ") +
                                             kvtest::kValuesNotStoredText};
    LogIn(10);
    Create();
    Show(Form().ctlTabBinSorter);
    Form().meBinLimit->setText("00007");
    kvtest::HeldSettingsStore lock;
    ASSERT_TRUE(lock.Holding());
    dialogs_.clear();
    Sim("LOG CLEAR");
    Form().btnSaveAndSendClick(nullptr);
    EXPECT_EQ(Boxes(), notStored);
    EXPECT_EQ(Mailbox(), std::vector<std::string>{"MAILBOX BL 7"});
    dialogs_.clear();
    Form().btnOKClick(nullptr);
    EXPECT_EQ(Boxes(), notStored);
    lock.Release();
    dialogs_.clear();
    Sim("LOG CLEAR");
    Form().btnSaveAndSendClick(nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Machine Data Setup: Sending Done"});
}

}  // namespace

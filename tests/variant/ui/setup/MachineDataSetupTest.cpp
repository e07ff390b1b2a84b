// The variant machine data setup window against the soft PLC laid out as the variant's: its
// making on a fresh machine and on a key missing values (16 tubes, the tape-station activation
// reloaded, "BL" with the limit, the tube words of DB11), Save & Send's refusals and its pages
// (the bin limit to the sorter, the tube page, the pages that send nothing of their own), the
// tape-station boxes' panels, and OK and Cancel minimising on the page shown.
#include "ui/setup/MachineDataSetup.h"

#include "core/GlobalVariable.h"
#include "platform/plc32/TestHooks.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"
#include "tests/support/RegistryWriteLock.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "plc/Retest.h"
#include "station/Station.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/variant/ui/setup/AuditLines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using setuptest::Audit;

constexpr const char* kKey = "Software\\KAVRON\\MachineData";

class VariantMachineDataSetup : public SoftPlcFixture {
protected:
    VariantMachineDataSetup()
    {
        Scans();
        // The soft PLC takes each mailbox command before the next one is offered.
        hook_.emplace([this](plc32::test::Call call, char area, int db) {
            if (call != plc32::test::Call::Read && area == 'D' && db == 9) Scans();
        });
        Audit().lines.clear();
        StationAuditTrail.Provide([]() -> IAuditTrail* { return &Audit(); });
        TRegistry reg;
        reg.DeleteKey(kKey);
        // The settings groups as a machine's first start makes them (stations off).
        reg.DeleteKey(settings_.KeyOrvo);
        settings_.CreateDefaultSettingsKey();
        // An engineer uses the window (its level is 5).
        settings_.PasswordOk = true;
        settings_.AccessLevel = 10;
        TMachineDataSetupLinks& l = TfrmMachineDataSetup::Wiring();
        l = {};
        l.Settings = [this] { return &settings_; };
        l.Plc = [this] { return &plc_; };
        l.Tape = [this] { return &tape_; };
        l.Retest = [this] { return &retest_; };
        l.SetSorterBinLimit = [this](int limit) { sorterLimits_.push_back(limit); };
        l.TapeModulePresent = [](int station) { return station != 4; };
        l.ShowTapePanel = [this](int station, bool visible) {
            panels_.emplace_back(station, visible);
        };
    }
    ~VariantMachineDataSetup() override
    {
        frmMachineDataSetup = nullptr;
        form_.reset();
        TfrmMachineDataSetup::Wiring() = {};
        StationAuditTrail.Provide(nullptr);
    }
    // The window as the program makes it: its making, then its creation handler.
    TfrmMachineDataSetup& Create()
    {
        form_ = std::make_unique<TfrmMachineDataSetup>(nullptr);
        frmMachineDataSetup = form_.get();
        form_->DoCreate();
        return *form_;
    }
    TfrmMachineDataSetup& Form() { return *form_; }
    void Show(vcl::TTabSheet* page)
    {
        Form().ctlMachineSetup->setActivePage(page);
        Form().ctlMachineSetupChange(nullptr);
    }
    // Save & Send from a clean slate: the boxes and mailbox commands are this press's.
    void SaveAndSend()
    {
        dialogs_.clear();
        Sim("LOG CLEAR");
        Form().btnSaveAndSendClick(nullptr);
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
    static int Stored(const std::string& name)
    {
        TRegistry reg;
        if (!reg.OpenKey(kKey, false) || !reg.ValueExists(name)) return -1;
        return reg.ReadInteger(name);
    }
    static std::string Padded(int value, int width)
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*d", width, value);
        return buf;
    }

    std::optional<plc32::test::ScopedCallHook> hook_;
    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TPCPLC plc_;
    CPLCTape tape_;
    CRetest retest_;
    std::vector<int> sorterLimits_;
    std::vector<std::pair<int, bool>> panels_;
    std::unique_ptr<TfrmMachineDataSetup> form_;
};

// A fresh machine: the key made with the bin limit 2000 and tubes 1 to 16 (no seventeenth), the
// limits and tube bins shown zero-padded and handed to the soft PLC, and the stations' activation
// read from the default group at the making, not left as the settings object had it.
TEST_F(VariantMachineDataSetup, AFreshMachineGetsItsKeyAndTheStationActivationAtTheMaking)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(settings_.KeyDefault, true));
        for (int n = 1; n <= 6; ++n)
            reg.WriteBool("ActivatedTS" + std::to_string(n), n == 2 || n == 5);
    }
    settings_.ActivatedTS2 = settings_.ActivatedTS5 = false;
    Sim("LOG CLEAR");
    Create();
    EXPECT_EQ(Stored("BinLimit"), 2000);
    EXPECT_EQ(Stored("TubeLimit"), 200);
    for (int t = 1; t <= 16; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Stored("Tube" + std::to_string(t) + "BinNo"), t);
        EXPECT_EQ(Form().meTubeBinNo[size_t(t - 1)]->EditText(), Padded(t, 4));
    }
    EXPECT_EQ(Stored("Tube17BinNo"), -1);
    EXPECT_EQ(Form().FindComponent("meTube17BinNo"), nullptr);
    EXPECT_EQ(Form().FindComponent("meHighYieldBinLimit"), nullptr);
    EXPECT_EQ(Form().meBinLimit->EditText(), "02000");
    EXPECT_EQ(Form().meTubeLimit->EditText(), "0200");
    EXPECT_EQ(Mailbox(), std::vector<std::string>{"MAILBOX BL 2000"});
    EXPECT_EQ(Get("DB11.DBW144"), 200);
    EXPECT_EQ(Get("DB11.DBW106"), 1);   // tube 1
    EXPECT_EQ(Get("DB11.DBW186"), 16);  // tube 16
    EXPECT_TRUE(settings_.ActivatedTS2);
    EXPECT_TRUE(settings_.ActivatedTS5);
    EXPECT_FALSE(settings_.ActivatedTS1);
    EXPECT_TRUE(Form().chkTS[1]->Checked());
    EXPECT_TRUE(Form().chkTS[4]->Checked());
    // Each box the activation ticked showed its panel.
    EXPECT_EQ(panels_, (std::vector<std::pair<int, bool>>{{2, true}, {5, true}}));
    EXPECT_EQ(Form().ctlMachineSetup->ActivePage(), Form().ctlTabClampsActive);
    EXPECT_EQ(Form().Caption(), "Machine Setup");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(VariantMachineDataSetup, MissingValuesOfAnExistingKeyAreWrittenWithTheirDefaults)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        for (int t = 1; t <= 16; ++t)
            if (t != 13 && t != 14) reg.WriteInteger("Tube" + std::to_string(t) + "BinNo", 20 + t);
    }
    Create();
    EXPECT_EQ(Stored("BinLimit"), 2000);
    EXPECT_EQ(Stored("Tube13BinNo"), 13);
    EXPECT_EQ(Stored("Tube14BinNo"), 14);
    EXPECT_EQ(Form().meTubeBinNo[12]->EditText(), "0013");
    EXPECT_EQ(Form().meTubeBinNo[13]->EditText(), "0014");
    EXPECT_EQ(Form().meTubeBinNo[14]->EditText(), "0035");
    EXPECT_EQ(Get("DB11.DBW106"), 21);
}

// The bin sorter's limit: zero or above 32000 refused with its box, nothing sent, stored or
// audited; 32000 sent as "BL", stored, handed to the sorter and audited.
TEST_F(VariantMachineDataSetup, SaveAndSendOnTheBinSorterChecksSendsStoresAndTellsTheSorter)
{
    struct Case {
        const char* text;
        std::vector<std::string> boxes;
    } refusals[] = {
        {"00000", {"Machine Data Setup: The Value must be greater than zero"}},
        {"", {"Machine Data Setup: The Value must be greater than zero"}},
        {"32001", {"Machine Data Setup - KeyIn Value: The Value must not more than 32000"}},
    };
    Create();
    Show(Form().ctlTabBinSorter);
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.text);
        Form().meBinLimit->setText(c.text);
        SaveAndSend();
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_TRUE(Mailbox().empty());
        EXPECT_EQ(Stored("BinLimit"), 2000);
        EXPECT_TRUE(sorterLimits_.empty());
        EXPECT_TRUE(Audit().lines.empty());
    }
    Form().meBinLimit->setText("32000");
    SaveAndSend();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Machine Data Setup: Sending Done"});
    EXPECT_EQ(Mailbox(), std::vector<std::string>{"MAILBOX BL 32000"});
    EXPECT_EQ(Stored("BinLimit"), 32000);
    EXPECT_EQ(sorterLimits_, std::vector<int>{32000});
    EXPECT_EQ(setuptest::AuditTails("Machine Data Setup"),
              std::vector<std::string>{"Machine Data Setup (Bin Sorter): \"Bin Sorter Limit \", "
                                       "Before: \"2000\", After: \"32000\""});
}

// A soft PLC that does not take "BL": "Fail to send !" after the send's own box, the limit
// neither stored nor given to the sorter.
TEST_F(VariantMachineDataSetup, ABinLimitTheSoftPlcRefusesIsNotStored)
{
    Create();
    Show(Form().ctlTabBinSorter);
    Form().meBinLimit->setText("01500");
    // A command the soft PLC holds in the mailbox: "BL" finds it occupied.
    Sim("MAILBOX BUSY");
    ASSERT_TRUE(plc_.SendPlcCommand("LC", 0));
    SaveAndSend();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Machine Data Setup: Fail to sent the Limit on each Bin No !",
                           "Machine Data Setup: Fail to send !"}));
    EXPECT_EQ(Stored("BinLimit"), 2000);
    EXPECT_TRUE(sorterLimits_.empty());
    EXPECT_TRUE(Audit().lines.empty());
}

TEST_F(VariantMachineDataSetup, SaveAndSendOnTheTubePageChecksTheLimitAndSendsTheSixteenTubes)
{
    Create();
    Show(Form().ctlTabTube);
    Form().meTubeLimit->setText("2001");
    SaveAndSend();
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Machine Data Setup - KeyIn Value: The Value must not more than 2000"});
    EXPECT_EQ(Get("DB11.DBW144"), 200);
    EXPECT_EQ(Stored("TubeLimit"), 200);

    Form().meTubeLimit->setText("0150");
    Form().meTubeBinNo[15]->setText("0042");
    SaveAndSend();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Machine Data Setup: Sending Done"});
    EXPECT_EQ(Get("DB11.DBW144"), 150);
    EXPECT_EQ(Get("DB11.DBW186"), 42);
    EXPECT_EQ(Stored("TubeLimit"), 150);
    EXPECT_EQ(Stored("Tube16BinNo"), 42);
}

// The window stays open, or minimised, after its user left: Save & Send asks the level of the one
// who presses it and below the window's level sends and stores nothing.
TEST_F(VariantMachineDataSetup, SaveAndSendAsksTheLevelOfTheOneWhoPressesIt)
{
    for (const bool loggedIn : {true, false}) {
        SCOPED_TRACE(loggedIn ? "a lower login" : "logged out");
        settings_.PasswordOk = true;
        settings_.AccessLevel = 10;
        Create();
        Show(Form().ctlTabTube);
        Form().meTubeLimit->setText("0150");
        settings_.PasswordOk = loggedIn;
        settings_.AccessLevel = 4;
        SaveAndSend();
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].find("Master password is not valid !"), std::string::npos);
        EXPECT_EQ(Get("DB11.DBW144"), 200);
        EXPECT_EQ(Stored("TubeLimit"), 200);
        EXPECT_EQ(Mailbox(), std::vector<std::string>{});
        EXPECT_EQ(Form().WindowState(), vcl::wsMinimized);
    }
}

// The presses of the retest, QA and tape-sample pages act at once. A window restored from its
// minimised state stays usable until the master timer's next tick: each press asks the level of
// the one pressing, as Save & Send does, and a refused one sends and changes nothing.
TEST_F(VariantMachineDataSetup, EveryPressThatActsAtOnceAsksTheLevelOfTheOneWhoPressesIt)
{
    struct Case {
        const char* name;
        std::function<void(TfrmMachineDataSetup&)> press;
        std::function<bool()> acted;
    };
    const Case cases[] = {
        {"Send QA",
         [](TfrmMachineDataSetup& f) {
             f.txtQASamplingSize->setText("55");
             f.btnQAClick(nullptr);
         },
         [this] { return Get("DB11.DBW126") == 55; }},
        {"Retest reset",
         [this](TfrmMachineDataSetup& f) {
             settings_.TotalUnitTested = 50;
             f.btnRetestClick(nullptr);
         },
         [this] { return settings_.TotalUnitTested != 50; }},
        {"TS sampling",
         [this](TfrmMachineDataSetup& f) {
             tape_.TapeAbortQASampleAutoCut = true;
             f.btnTSSamplingClick(2);
         },
         [this] { return Form().TapeSampleRequest[1]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.PasswordOk = true;
        settings_.AccessLevel = TfrmMachineDataSetup::kWindowLevel;
        Create();
        Set("DB11.DBW126", 0);
        dialogs_.clear();
        c.press(Form());
        EXPECT_TRUE(c.acted());
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
        for (const bool loggedIn : {true, false}) {
            SCOPED_TRACE(loggedIn ? "a lower login" : "logged out");
            settings_.PasswordOk = true;
            settings_.AccessLevel = 10;
            Create();
            Form().setWindowState(vcl::wsNormal);
            settings_.PasswordOk = loggedIn;
            settings_.AccessLevel = loggedIn ? 4 : 0;
            Set("DB11.DBW126", 0);
            Sim("LOG CLEAR");
            dialogs_.clear();
            c.press(Form());
            EXPECT_FALSE(c.acted());
            ASSERT_EQ(Boxes().size(), 1u);
            EXPECT_NE(Boxes()[0].find("Master password is not valid !"), std::string::npos);
            EXPECT_EQ(Mailbox(), std::vector<std::string>{});
            EXPECT_EQ(Form().WindowState(), vcl::wsMinimized);
        }
    }
}

// The pages without a send of their own always end "Sending Done" after the common steps: the
// activation page puts the boxes into the settings and the soft PLC, and every page stores the
// activation with the default group and the retest feature.
TEST_F(VariantMachineDataSetup, ThePagesWithoutASendOfTheirOwnEndSendingDone)
{
    Create();
    for (vcl::TTabSheet* page : {Form().ctlTabActivate, Form().ctlTabRetest, Form().ctlTabFeeder,
                                 Form().ctlTabQASampling}) {
        SCOPED_TRACE(page->Caption());
        Show(page);
        SaveAndSend();
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Machine Data Setup: Sending Done"});
    }
    Show(Form().ctlTabActivate);
    Form().chkTS[2]->setChecked(true);
    Form().editRetestQty->setText("7");
    SaveAndSend();
    EXPECT_TRUE(settings_.ActivatedTS3);
    EXPECT_EQ(retest_.RetestQty, 7);
    TGlobalVariable reread;
    reread.ActivatedTS3 = false;
    ASSERT_TRUE(reread.LoadTapeStationActivation());
    EXPECT_TRUE(reread.ActivatedTS3) << "the activation is saved with the default group";
}

// A box shows or hides its panel at once; the activation page enables only the stations whose
// module the module setup has (station 4's unticked and disabled).
TEST_F(VariantMachineDataSetup, TheStationBoxesSwitchThePanelsAndFollowTheModules)
{
    Create();
    panels_.clear();
    Form().chkTS[2]->setChecked(true);
    Form().chkTS[2]->setChecked(false);
    EXPECT_EQ(panels_, (std::vector<std::pair<int, bool>>{{3, true}, {3, false}}));
    Form().chkTS[3]->setChecked(true);
    Show(Form().ctlTabActivate);
    EXPECT_FALSE(Form().chkTS[3]->Enabled());
    EXPECT_FALSE(Form().chkTS[3]->Checked());
    EXPECT_TRUE(Form().chkTS[0]->Enabled());
}

TEST_F(VariantMachineDataSetup, OkAndCancelMinimiseTheWindowOnThePageShown)
{
    Create();
    for (vcl::TButton* button : {Form().btnOK, Form().btnCancel}) {
        Form().setWindowState(vcl::wsNormal);
        Show(Form().ctlTabFeeder);
        button->OnClick(button);
        EXPECT_EQ(Form().WindowState(), vcl::wsMinimized);
        EXPECT_EQ(Form().ctlMachineSetup->ActivePage(), Form().ctlTabFeeder);
    }
}

// A settings file that takes nothing now (another process holds it): Save & Send sends and
// audits what the soft PLC took but does not say "Sending Done", and OK does not close the
// window, while a restart would bring back the values before them.
TEST_F(VariantMachineDataSetup, ValuesTheSettingsFileDoesNotTakeAreNeitherToldSentNorSaved)
{
    const std::vector<std::string> notStored{std::string("Machine Data Setup: ") +
                                             kvtest::kValuesNotStoredText};
    Create();
    Show(Form().ctlTabBinSorter);
    Form().meBinLimit->setText("00007");
    kvtest::HeldSettingsStore lock;
    ASSERT_TRUE(lock.Holding());
    SaveAndSend();
    EXPECT_EQ(Boxes(), notStored);
    EXPECT_EQ(Mailbox(), std::vector<std::string>{"MAILBOX BL 7"});

    lock.Release();
    SaveAndSend();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Machine Data Setup: Sending Done"});
}

}  // namespace

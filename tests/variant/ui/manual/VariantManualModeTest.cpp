// The variant manual-mode window against the soft PLC laid out as the variant's (softplc
// --variant): its own station buttons' DB9 bits, the reel abort's interlock, the lifespan
// counter reset taken and refused, the IMQ codes in DB19, and the limit change audit.
#include "ui/manual/ManualMode.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "lifespan/CounterLifeSpan.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/core/SettingsTestSupport.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/TestHome.h"
#include "tests/support/TextsFit.h"

#include <QMainWindow>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives the manual-mode window's handlers directly and compares what reaches the soft PLC's data
// blocks, the message boxes, the audit list and the registry. The fixture owns the settings, the
// PLC link, the lifespan store and the window; Make builds the store and then the window, and Show
// runs the resize and activation handlers that refresh it. Data blocks and registry rows are
// seeded before Make, because making and showing the window reads them. Answers are queued after
// Make and Show, since both clear the scripted dialogs. Results are read back through Taken, Get,
// Boxes, audit_ and events_.
constexpr const char* kIMQInfoKey = "\\Software\\Velmarke\\KAVRON\\LifeSpanCounter\\IMQInfo";

// The window holds bare pointers to the other members and callbacks that write into this object,
// so all of them must outlive form_.
class VariantManualMode : public SoftPlcFixture {
protected:
    VariantManualMode()
    {
        // Clearing at both ends keeps what one run stored from reaching the next, even when a run
        // was cut short before its destructor.
        kvtest::DeleteTrees();
        global_.PasswordOk = true;
        global_.AccessLevel = 9;
        Scans();
    }
    ~VariantManualMode() override
    {
        // The window goes first because it points at the store. It also has to go while audit_ and
        // events_ still exist: they are declared after form_, so implicit destruction would remove
        // them before the window whose callbacks fill them.
        form_.reset();
        life_.reset();
        kvtest::DeleteTrees();
    }

    // The window over the soft PLC, with the lifespan store made (as the main window makes it)
    // when `lifespan` says so, switched on when `activated`.
    void Make(bool lifespan = false, bool activated = true)
    {
        // The store must exist, with its switch set, before BindLinks hands the window its bare
        // pointer. Without `lifespan`, life_.get() is null and the window runs with no store.
        if (lifespan) {
            life_ = std::make_unique<CCounterLifeSpan>();
            life_->Activated = activated;
        }
        form_ = std::make_unique<TfrmManualMode>(nullptr);
        TManualModeLinks links;
        links.Global = &global_;
        links.PCPLC = &link_;
        links.LifeSpan = life_.get();
        links.AddAuditLine = [this](const AnsiString& l) { audit_.push_back(l); };
        links.StaffID = [] { return AnsiString("S123"); };
        links.OperatorName = [] { return AnsiString("Ann Lee"); };
        // Log lines and tape lengths share one list, told apart by their "log" and "length"
        // prefixes, so a test can check which came first.
        links.AddScannerLogLine = [this](const AnsiString& l) { events_.push_back("log " + l); };
        links.ShowTapeLength = [this](int n, const AnsiString& t) {
            events_.push_back("length " + std::to_string(n) + " " + t);
        };
        form_->BindLinks(links);
        // Boxes raised while the window is being made are dropped, so a test counts only those its
        // own actions cause.
        dialogs_.clear();
    }

    // What showing the window from the main window runs: its maximising resize, its activation.
    void Show()
    {
        form_->FormResize(nullptr);
        form_->FormActivate(nullptr);
        dialogs_.clear();
    }
    vcl::TControl* C(const AnsiString& name)
    {
        // A missing control is recorded as a failure but still returned as null, which is why
        // Click tests the pointer again before using it.
        auto* c = form_->Control(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void Click(const AnsiString& name)
    {
        // Calls the handler itself, so a hidden or disabled button still responds. That is what
        // lets a test show that the handler checks the access level rather than relying on the
        // button being out of reach. A failed ASSERT leaves only this helper, not the calling
        // test.
        auto* c = C(name);
        ASSERT_TRUE(c && c->OnClick) << name;
        c->OnClick(c);
    }
    void DoubleClick(vcl::TControl* c)
    {
        ASSERT_TRUE(c->OnDblClick);
        c->OnDblClick(c);
    }
    // The request bits the soft PLC took in its next scan, its log cleared first.
    std::vector<std::string> Taken()
    {
        // The scans must run before the log is read, or a request just sent would not be in it
        // yet. Clearing the log after the read means the next call sees only what was logged since
        // this one.
        Scans();
        std::vector<std::string> out;
        for (const auto& e : Log())
            if (e.find("REQUEST") != std::string::npos) out.push_back(e);
        Sim("LOG CLEAR");
        return out;
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const auto& b : dialogs_.boxes()) out.push_back(b.caption + " | " + b.text);
        return out;
    }
    // Rows count from 1. `selection` is 0 for none, 1 for I, 2 for Q and 3 for M. `bitItem` is a
    // position in the bit list, not the bit itself: 0 is the blank entry, and 1 to 8 mean bits 0
    // to 7.
    static void WriteIMQ(int n, int selection, int byte, int bitItem)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(kIMQInfoKey, true));
        reg.WriteInteger("IMQSelections" + std::to_string(n), selection);
        reg.WriteInteger("IMQBytes" + std::to_string(n), byte);
        reg.WriteInteger("IMQBits" + std::to_string(n), bitItem);
    }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable global_;
    TPCPLC link_;
    std::unique_ptr<CCounterLifeSpan> life_;
    std::unique_ptr<TfrmManualMode> form_;
    std::vector<AnsiString> audit_;
    std::vector<std::string> events_;
};

TEST_F(VariantManualMode, ItsPagesAndTheirAccessRules)
{
    Make(true);
    const char* captions[] = {"Reference",
                              "Test Stations",
                              "Insertion",
                              "Turntable",
                              "Tape Stations (1-3)",
                              "Tape Stations (4-6)",
                              "Bin Sorter",
                              "Command",
                              "Diagnostic",
                              "Preciser(s)",
                              "Table Preciser(s)",
                              "Turner Preciser(s)",
                              "Turner(s)",
                              "Top Turner(s)",
                              "Transfer Station",
                              "Others",
                              "Vision",
                              "LifeSpan Counter 1",
                              "LifeSpan Counter 2",
                              "LifeSpan Counter 3",
                              "LifeSpan Counter 4",
                              "LifeSpan Counter 5",
                              "LifeSpan Counter 6",
                              "LifeSpan Counter 7",
                              "Tube Station",
                              "Detape",
                              "UnitID Counter",
                              "HYB",
                              "MultiBin"};
    vcl::TPageControl& pages = *form_->ctlPageCtlManualMode;
    ASSERT_EQ(pages.PageCount(), 29);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(pages.Pages(i)->Caption(), captions[i]) << i;

    // These values are set after Make and still reach the boxes, because Show refills them.
    // 4294967295 is the largest unsigned 32-bit number and has to show all ten digits; 0 is padded
    // to the same width.
    life_->SetLimitPasswordLevel = 8;
    life_->OtherLifeSpanCounterLimit[22] = 4294967295u;  // other counter 23: entry 37
    life_->OtherLifeSpanCounterLimit[23] = 0;
    pages.setActivePageIndex(20);
    // Level 7 is one short of the 8 set above, while 8 itself is enough: the comparison is
    // inclusive. A lifespan page was made active first, so Show has to bring the window back to
    // page 0.
    global_.AccessLevel = 7;
    Show();
    EXPECT_EQ(pages.ActivePageIndex(), 0);
    EXPECT_FALSE(C("grpMiscControl")->Visible());
    EXPECT_FALSE(form_->btnChangeLabelAndLimitCounter->Visible());
    EXPECT_EQ(form_->meditOtherLifeSpanCounterLimit[22]->Text(), "4294967295");
    EXPECT_EQ(form_->meditOtherLifeSpanCounterLimit[23]->Text(), "0000000000");
    global_.AccessLevel = 8;
    Show();
    EXPECT_TRUE(C("grpMiscControl")->Visible());
    EXPECT_TRUE(form_->btnChangeLabelAndLimitCounter->Visible());
    EXPECT_TRUE(form_->grpLifeSpanPanel[6]->Visible());
    // "Misc Controls" follows the level alone.
    global_.PasswordOk = false;
    Show();
    EXPECT_TRUE(C("grpMiscControl")->Visible());
    EXPECT_FALSE(form_->btnChangeActivation->Visible());

    // Starting from caFree proves that FormClose sets the action itself instead of leaving the one
    // it was given.
    vcl::TCloseAction action = vcl::caFree;
    form_->FormClose(nullptr, action);
    EXPECT_EQ(action, vcl::caMinimize);
}

// One expected button: its control name, the caption of its confirmation box, and the DB9 byte and
// bit it requests. Bits run 0 to 7 and then carry into the next byte, so the table preciser and
// top turner rows fill 31.3 to 35.2 without a gap, 31.7 being followed by 32.0.
struct OwnButton {
    const char* name;
    const char* confirmation;
    int byte, bit;
};

// Written from the station commands' table: button, confirmation caption, DB9 bit.
const OwnButton kOwnButtons[] = {
    {"btnManualTablePreciser1Open", "Manual Mode - Table Precisor1 Open", 31, 3},
    {"btnManualTablePreciser1Close", "Manual Mode - Table Precisor1 Close", 31, 4},
    {"btnManualTablePreciser2Open", "Manual Mode - Table Precisor2 Open", 31, 5},
    {"btnManualTablePreciser2Close", "Manual Mode - Table Precisor2 Close", 31, 6},
    {"btnManualTablePreciser3Open", "Manual Mode - Table Precisor3 Open", 31, 7},
    {"btnManualTablePreciser3Close", "Manual Mode - Table Precisor3 Close", 32, 0},
    {"btnManualTablePreciser4Open", "Manual Mode - Table Precisor4 Open", 32, 1},
    {"btnManualTablePreciser4Close", "Manual Mode - Table Precisor4 Close", 32, 2},
    {"btnManualTopTurner1ClamperOpen", "Manual Mode - TopTurner1 Clamper Open", 32, 3},
    {"btnManualTopTurner1ClamperClose", "Manual Mode - TopTurner1 Clamper Close", 32, 4},
    {"btnManualTopTurner1PusherUp", "Manual Mode - TopTurner1 Pusher Up", 32, 5},
    {"btnManualTopTurner1PusherDown", "Manual Mode - TopTurner1 Pusher Down", 32, 6},
    {"btnManualTopTurner1Turn", "Manual Mode - TopTurner1 Turn", 32, 7},
    {"btnManualTopTurner1Home", "Manual Mode - TopTurner1 Home", 33, 0},
    {"btnManualTopTurner2ClamperOpen", "Manual Mode - TopTurner2 Clamper Open", 33, 1},
    {"btnManualTopTurner2ClamperClose", "Manual Mode - TopTurner2 Clamper Close", 33, 2},
    {"btnManualTopTurner2PusherUp", "Manual Mode - TopTurner2 Pusher Up", 33, 3},
    {"btnManualTopTurner2PusherDown", "Manual Mode - TopTurner2 Pusher Down", 33, 4},
    {"btnManualTopTurner2Turn", "Manual Mode - TopTurner2 Turn", 33, 5},
    {"btnManualTopTurner2Home", "Manual Mode - TopTurner2 Home", 33, 6},
    {"btnManualTopTurner3ClamperOpen", "Manual Mode - TopTurner3 Clamper Open", 33, 7},
    {"btnManualTopTurner3ClamperClose", "Manual Mode - TopTurner3 Clamper Close", 34, 0},
    {"btnManualTopTurner3PusherUp", "Manual Mode - TopTurner3 Pusher Up", 34, 1},
    {"btnManualTopTurner3PusherDown", "Manual Mode - TopTurner3 Pusher Down", 34, 2},
    {"btnManualTopTurner3Turn", "Manual Mode - TopTurner3 Turn", 34, 3},
    {"btnManualTopTurner3Home", "Manual Mode - TopTurner3 Home", 34, 4},
    {"btnManualTopTurner4ClamperOpen", "Manual Mode - TopTurner4 Clamper Open", 34, 5},
    {"btnManualTopTurner4ClamperClose", "Manual Mode - TopTurner4 Clamper Close", 34, 6},
    {"btnManualTopTurner4PusherUp", "Manual Mode - TopTurner4 Pusher Up", 34, 7},
    {"btnManualTopTurner4PusherDown", "Manual Mode - TopTurner4 Pusher Down", 35, 0},
    {"btnManualTopTurner4Turn", "Manual Mode - TopTurner4 Turn", 35, 1},
    {"btnManualTopTurner4Home", "Manual Mode - TopTurner4 Home", 35, 2},
    {"btnManualDetape1PusherDown", "Manual Mode - Detape1 Pusher", 30, 2},
    {"wbtnHalfIndex", "Manual Mode - Turret/TurnTable", 3, 7},
};

// Every page's captions show whole in the font the window really gets (a wider fallback where
// the designed family is missing), the lifespan columns' headings and settings among them, with
// the settings shown at a level that may change them.
TEST_F(VariantManualMode, EveryCaptionShowsWholeInTheFontTheWindowGets)
{
    Make(true);
    // This is the window's own Show, which puts it on screen; the fixture's Show below only runs
    // the handlers. The pending messages are then processed so that the texts are measured in
    // their final layout.
    form_->Show();
    Show();
    vcl::Application->ProcessMessages();
    // Comparing with an empty list, rather than checking a flag, makes a failure print the texts
    // that were cut.
    EXPECT_EQ(kvtest::CutTexts(*form_->Window()), std::vector<std::string>{});
}

TEST_F(VariantManualMode, EachOwnButtonAsksThenSetsJustItsBitOfDb9)
{
    Make();
    for (const OwnButton& b : kOwnButtons) {
        SCOPED_TRACE(b.name);
        // Being a std::string, this makes the comparison with b.name compare characters; two plain
        // char pointers would compare addresses.
        const std::string half = "wbtnHalfIndex";
        const std::string question = b.name == half
                                         ? "Are you sure want to half index turret/table ?"
                                         : "Are you sure want to do single step ?";
        dialogs_.clear();
        dialogs_.answer(vcl::IDCANCEL);
        Click(b.name);
        EXPECT_EQ(Boxes(),
                  std::vector<std::string>{std::string(b.confirmation) + " | " + question});
        // Cancel must leave no request behind. This call also empties the log, so the request
        // expected after OK stands alone.
        EXPECT_TRUE(Taken().empty());
        dialogs_.clear();
        dialogs_.answer(vcl::IDOK);
        Click(b.name);
        // The whole list is compared, so a second bit set by the same press would fail as surely
        // as a wrong one.
        EXPECT_EQ(Taken(), std::vector<std::string>{"REQUEST DBX" + std::to_string(b.byte) + "." +
                                                    std::to_string(b.bit)});
        // Only the confirmation appeared: a request that was taken raises no further box.
        EXPECT_EQ(dialogs_.boxes().size(), 1u);
    }
}

// A log-out leaves the window on screen until its next resize: every button that drives the
// machine asks the level of the one pressing now, and a logged-out user drives nothing.
TEST_F(VariantManualMode, ALoggedOutUserDrivesNothingFromTheWindowLeftOnScreen)
{
    Make();
    Show();
    global_.PasswordOk = false;
    global_.AccessLevel = 0;
    // This button is not in kOwnButtons; adding it extends the check beyond the variant's own
    // table.
    std::vector<std::string> buttons = {"btnManualInsertionActivate"};
    for (const OwnButton& b : kOwnButtons) buttons.push_back(b.name);
    for (const std::string& name : buttons) {
        SCOPED_TRACE(name);
        dialogs_.clear();
        dialogs_.answer(vcl::IDOK);
        Click(name);
        EXPECT_EQ(Taken(), std::vector<std::string>{});
        // The single box is the refusal. The OK queued above is there in case the confirmation is
        // asked after all, when the press would go through and a request would show up in Taken.
        ASSERT_EQ(dialogs_.boxes().size(), 1u);
        EXPECT_EQ(dialogs_.boxes()[0].text, CStringTable().GetMsgMasterPasswordNotValid());
    }
    // Logged in again, the same press goes out.
    global_.PasswordOk = true;
    global_.AccessLevel = 9;
    dialogs_.clear();
    dialogs_.answer(vcl::IDOK);
    Click("btnManualInsertionActivate");
    EXPECT_EQ(Taken(), std::vector<std::string>{"REQUEST DBX0.1"});
}

TEST_F(VariantManualMode, VisionSevenAsksAndSendsNothingToABitOfAnotherStation)
{
    Make();
    dialogs_.answer(vcl::IDOK);
    Click("wButton1");
    const auto boxes = Boxes();
    // OK leads to a second box and still no request, whereas Cancel on Vision 8 below ends after
    // the question.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Manual Mode - Vision7 | Are you sure want to trigger Vision 7 ?");
    EXPECT_TRUE(Taken().empty());
    dialogs_.clear();
    dialogs_.answer(vcl::IDCANCEL);
    Click("wButton2");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Manual Mode - Vision8 | Are you sure want to "
                                                "trigger Vision 8 ?"});
}

TEST_F(VariantManualMode, ARequestTheSoftPlcRefusesNamesItsCodeAndTheButton)
{
    Make();
    // With DB9 refusing writes, the confirmed press has to end in a second box. Its caption is not
    // the confirmation's: it spells "Top Turner1" with a space, where the table above has
    // "TopTurner1".
    Sim("FAULT DB9 UNWRITABLE");
    dialogs_.answer(vcl::IDOK);
    Click("btnManualTopTurner1Home");
    ASSERT_EQ(dialogs_.boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1],
              "Manual Mode - Top Turner1 Home | Fail to send Q9 code! Exit program and check "
              "softPLC setting.");
}

TEST_F(VariantManualMode, AReelAbortIsRefusedWhileTheMachineRunsAndLogsFirstWhenStopped)
{
    global_.TapeLengthTS6 = 500;
    global_.Tape6LeaderSet = 30;
    global_.Tape6TrailerSet = 20;
    Make();
    link_.ExchangeHandshake();
    ASSERT_TRUE(link_.MachineStopped);
    // A request needs two exchanges to show: the first hands it over, the scans let the soft PLC
    // act on it, and the second brings the new state back into MachineStopped. The ASSERT below
    // keeps the refusal from being checked against a machine that is still stopped.
    link_.AutoRunRequest = true;
    link_.ExchangeHandshake();
    Scans();
    link_.ExchangeHandshake();
    ASSERT_FALSE(link_.MachineStopped);
    // No answer is queued because nothing is asked: the interlock's refusal is the only box, and
    // it comes before any log line, length or request.
    Click("btnTape6NewReel");
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Manual Mode - Tape6 | =>Machine is not in STOP mode."});
    EXPECT_TRUE(Taken().empty());
    EXPECT_EQ(global_.TapeLengthTS6, 500);
    EXPECT_TRUE(events_.empty());

    // The same two exchanges, now to stop the machine. The refusal's box is cleared afterwards so
    // that the queued OK belongs to the new question.
    link_.StopRequest = true;
    link_.ExchangeHandshake();
    Scans();
    link_.ExchangeHandshake();
    ASSERT_TRUE(link_.MachineStopped);
    dialogs_.clear();
    dialogs_.answer(vcl::IDOK);
    {
        // An afternoon early in the month: the day's two digits, the hour's one, AM/PM.
        rtl::ScopedFakeClock clock(46025.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0);
        Click("btnTape6NewReel");
    }
    EXPECT_EQ(Taken(), std::vector<std::string>{"REQUEST DBX3.4"});
    // The log line has to come before the length. The length is what remains without leader and
    // trailer: 500 - 30 - 20 = 450, shown for station 6.
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0], "log 03/01/2026 2:05:09 PM @# : Tape6 : Doing manual abort.");
    EXPECT_EQ(events_[1], "length 6 450");
}

TEST_F(VariantManualMode, AResetTheSoftPlcTakesZeroesTheCounterAndOneItRefusesSaysSo)
{
    // Each counter takes four bytes, so probe 3 is at (3 - 1) * 4 = 8. Its accumulated counter
    // lies 48 bytes further on, at 56, and must survive the reset.
    Set("DB18.DBD8", 1234);   // test probe 3
    Set("DB18.DBD196", 777);  // other counter 14
    Set("DB18.DBD56", 4321);  // probe 3's accumulated counter
    Make(true);
    // The reset level equals the fixture's login level of 9, so this user is just allowed to
    // reset.
    life_->ResetErrorPasswordLevel = 9;
    Show();
    vcl::TEdit* probe3 = form_->txtTestProbe[2];
    vcl::TEdit* other14 = form_->txtOtherLifeSpanCounter[13];
    EXPECT_EQ(probe3->Text(), "1234");
    EXPECT_EQ(other14->Text(), "777");

    // Red is set by hand so that the return to clWindow can only come from the reset.
    probe3->setColor(vcl::clRed);
    dialogs_.answer(vcl::IDYES);
    DoubleClick(probe3);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"LifeSpan Counter | RESET Test Probe3 lifespan "
                                                "counter?"});
    EXPECT_EQ(Get("DB18.DBD8"), 0);
    EXPECT_EQ(Get("DB18.DBD56"), 4321);
    EXPECT_EQ(probe3->Text(), "0");
    EXPECT_EQ(probe3->Color(), vcl::clWindow);

    // Writes now fail, but the counter can still be read. The box must therefore keep both its
    // number and its red colour, as the soft PLC still holds 777.
    Sim("FAULT DB18 UNWRITABLE");
    dialogs_.clear();
    other14->setColor(vcl::clRed);
    dialogs_.answer(vcl::IDYES);
    DoubleClick(other14);
    EXPECT_EQ(Get("DB18.DBD196"), 777);
    EXPECT_EQ(other14->Text(), "777");
    EXPECT_EQ(other14->Color(), vcl::clRed);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1],
              "Lifespan Counter - WriteCounter | Unable to write LifeSpan Counter DB18!!");
    // The label is read from the form, not spelled out, because the message uses the counter's
    // current description. Other counter 14 has index 13 in its own array and 25 among the
    // descriptions, an offset of 12.
    EXPECT_EQ(boxes[2], "LifeSpan Counter | " + std::string(form_->lblDescription[25]->Caption()) +
                            " lifespan counter was not reset: the soft PLC did not take it.");

    // Below the reset level nothing is asked.
    global_.AccessLevel = 8;
    dialogs_.clear();
    DoubleClick(probe3);
    EXPECT_TRUE(dialogs_.boxes().empty());
}

// The level is asked again once "RESET activation ..." returns: another login or a log-out while
// it waits leaves every counter as the soft PLC holds it, and no audit line says it changed. A
// "No" audits nothing either; a "Yes" still allowed writes the switch's line.
TEST_F(VariantManualMode, TheOneWhoAnswersTheResetBoxNeedsTheLimitLevel)
{
    // The counter on and counting, its switch cleared by a user of its limit level.
    const auto switchedOffAtLevelNine = [this] {
        // audit_ belongs to the fixture and Make does not empty it, so lines from an earlier round
        // would otherwise be counted in this one. The login is restored for the same reason: the
        // previous round may have dropped it.
        audit_.clear();
        global_.PasswordOk = true;
        global_.AccessLevel = 9;
        Set("DB18.DBD0", 1234);
        Make(true);
        Show();
        form_->chkActivateLifeSpanCounter->setChecked(false);
    };
    // Level 5 is a lower login; level 0 stands for a log-out, which also clears PasswordOk.
    for (const int level : {5, 0}) {
        SCOPED_TRACE(level);
        switchedOffAtLevelNine();
        dialogs_.answer(vcl::IDYES);
        kvtest::LoginDropAtBox drop("RESET activation", [&] {
            global_.PasswordOk = level > 0;
            global_.AccessLevel = std::int16_t(level);
        });
        Click("btnChangeActivation");
        // Without this check the round could pass although the box never came up and the login was
        // never changed.
        EXPECT_TRUE(drop.Dropped());
        EXPECT_EQ(Boxes(), (std::vector<std::string>{
                               "LifeSpan Counter | RESET activation will reset all counters to 0 "
                               "once click <Change> button! Proceed?",
                               "Manual Mode - LifeSpan Counter Limit | Master password is not "
                               "valid (>= Level 9)"}));
        EXPECT_EQ(Get("DB18.DBD0"), 1234);
        EXPECT_TRUE(life_->Activated);
        // GoogleTest evaluates the streamed part only when the check fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(audit_.empty()) << audit_.front();
    }
    for (const int answer : {vcl::IDNO, vcl::IDYES}) {
        SCOPED_TRACE(answer);
        switchedOffAtLevelNine();
        dialogs_.answer(answer);
        Click("btnChangeActivation");
        EXPECT_EQ(Get("DB18.DBD0"), answer == vcl::IDYES ? 0 : 1234);
        // ASSERT rather than EXPECT, because audit_[0] is read next and must exist. The line reads
        // 1 to 0 for the switch going from on to off.
        ASSERT_EQ(audit_.size(), answer == vcl::IDYES ? 1u : 0u);
        if (answer == vcl::IDYES)
            EXPECT_NE(std::string(audit_[0]).find("Before: \"1\", After: \"0\""), std::string::npos)
                << audit_[0];
    }
}

// A counter's reset and the Change of the labels and limits ask their level before their box;
// a log-out or a lower login while it waits leaves DB18 and the limits as they are.
TEST_F(VariantManualMode, AResetOrALimitChangeAnsweredAfterTheLevelDroppedChangesNothing)
{
    // Both ways of losing the level are tried against both actions, with the login restored before
    // each one, since the drop changes the shared settings.
    for (const bool loggedOut : {true, false}) {
        SCOPED_TRACE(loggedOut ? "logged out" : "level 5");
        const auto drop = [&] {
            global_.PasswordOk = !loggedOut;
            global_.AccessLevel = loggedOut ? 0 : 5;
        };
        global_.PasswordOk = true;
        global_.AccessLevel = 9;
        Set("DB18.DBD8", 1234);  // test probe 3
        Make(true);
        life_->ResetErrorPasswordLevel = 9;
        life_->SetLimitPasswordLevel = 9;
        life_->TestProbeCounterLimit[2] = 500000;
        Show();
        dialogs_.answer(vcl::IDYES);
        {
            // The inner braces end this drop before the next one, which waits for a different box,
            // is set up.
            kvtest::LoginDropAtBox box("lifespan counter?", drop);
            DoubleClick(form_->txtTestProbe[2]);
            EXPECT_TRUE(box.Dropped());
        }
        EXPECT_EQ(Get("DB18.DBD8"), 1234);
        EXPECT_EQ(Boxes().back(), "LifeSpan Counter | Master password is not valid (>= Level 9)");

        global_.PasswordOk = true;
        global_.AccessLevel = 9;
        dialogs_.clear();
        // The edit has to differ from the stored 500000; otherwise an unchanged limit and an empty
        // audit would prove nothing.
        form_->meditTestProbeCounterLimit[2]->setText("0000750000");
        dialogs_.answer(vcl::IDYES);
        {
            kvtest::LoginDropAtBox box("Proceed to change label and limit counter", drop);
            Click("btnChangeLabelAndLimitCounter");
            EXPECT_TRUE(box.Dropped());
        }
        EXPECT_EQ(life_->TestProbeCounterLimit[2], 500000u);
        EXPECT_TRUE(audit_.empty());
        EXPECT_EQ(Boxes().back(),
                  "Manual Mode - LifeSpan Counter Limit | Master password is not "
                  "valid (>= Level 9)");
    }
}

TEST_F(VariantManualMode, SwitchingOffWithoutTheSoftPlcShowsOneBoxAndKeepsThePages)
{
    Set("DB18.DBD0", 55);
    Make(true);
    Show();
    form_->chkActivateLifeSpanCounter->setChecked(false);
    Sim("FAULT DB18 UNREADABLE");
    dialogs_.answer(vcl::IDYES);
    Click("btnChangeActivation");
    const auto boxes = Boxes();
    // One question and one read failure. The failed read must not raise a second box of its own,
    // and the page keeps showing 55 instead of falling to 0.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Lifespan Counter - ReadCounter | Unable to read LifeSpan Counter DB18!!");
    EXPECT_EQ(form_->txtTestProbe[0]->Text(), "55");
    EXPECT_TRUE(life_->Activated);  // only "Apply Settings" switches it off

    // The check box is still cleared from before, so once the fault is gone a second press is
    // enough to reset the counter.
    Sim("FAULT CLEAR");
    dialogs_.clear();
    dialogs_.answer(vcl::IDYES);
    Click("btnChangeActivation");
    EXPECT_EQ(Get("DB18.DBD0"), 0);
    EXPECT_EQ(form_->txtTestProbe[0]->Text(), "0");
}

TEST_F(VariantManualMode, EachRefreshTheSoftPlcCannotAnswerShowsOneBox)
{
    Set("DB18.DBD0", 55);
    Make(true);
    Show();
    Sim("FAULT DB18 UNREADABLE");
    const std::string failure =
        "Lifespan Counter - ReadCounter | Unable to read LifeSpan Counter DB18!!";
    Click("btnRefreshReadCounter");
    EXPECT_EQ(Boxes(), std::vector<std::string>{failure});
    Click("btnRefreshReadCounter4");
    // The boxes are not cleared between the presses, so two in the list means one for each
    // refresh.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{failure, failure}));
    EXPECT_EQ(form_->txtTestProbe[0]->Text(), "55");
}

TEST_F(VariantManualMode, TheImqSelectionsGoToDb19AsTheirCodes)
{
    Set("DB19.DBD16", 777);    // row 5 keeps what it held: its area sends nothing
    // The rows are stored before Make because their codes are expected in DB19 as soon as it
    // returns, without Show.
    WriteIMQ(1, 1, 0, 1);      // I 0.0
    WriteIMQ(2, 2, 12, 4);     // Q 12.3
    WriteIMQ(3, 3, 100, 8);    // M 100.7
    WriteIMQ(4, 0, 12, 4);     // none
    WriteIMQ(5, 5, 1, 1);      // no such area
    WriteIMQ(6, 1, 5, 0);      // I 5 with the blank bit
    WriteIMQ(60, 1, 1250, 1);  // I 1250.0
    Make(true);
    // Row n goes to DBD (n - 1) * 4, so row 60 lands at 236. The code is byte * 8 plus the bit's
    // list position, plus 10000 for Q or 20000 for M: Q 12.3 gives 10000 + 96 + 4 = 10100, M 100.7
    // gives 20000 + 800 + 8 = 20808, and I 5 with the blank bit gives 40.
    EXPECT_EQ(Get("DB19.DBD0"), 1);
    EXPECT_EQ(Get("DB19.DBD4"), 10100);
    EXPECT_EQ(Get("DB19.DBD8"), 20808);
    EXPECT_EQ(Get("DB19.DBD12"), 0);
    EXPECT_EQ(Get("DB19.DBD16"), 777);
    EXPECT_EQ(Get("DB19.DBD20"), 40);
    EXPECT_EQ(Get("DB19.DBD236"), 10001);

    // F2 on the check box unlocks; Apply Settings sends what the boxes hold and locks again.
    Show();
    EXPECT_FALSE(form_->cmbIMQSelection[6]->Enabled());
    // These are the Windows key codes. F1 goes first and must leave the row locked, so that not
    // just any key opens it; F2 then works even with Shift held.
    unsigned short f1 = 112, f2 = 113;
    form_->cbChangeLabel->OnKeyUp(form_->cbChangeLabel, f1, 0);
    EXPECT_FALSE(form_->cmbIMQSelection[6]->Enabled());
    form_->cbChangeLabel->OnKeyUp(form_->cbChangeLabel, f2, vcl::ssShift);
    ASSERT_TRUE(form_->cmbIMQSelection[6]->Enabled());
    EXPECT_FALSE(form_->meditIMQBytes[6]->ReadOnly());
    form_->cmbIMQSelection[6]->setItemIndex(2);  // Q
    form_->meditIMQBytes[6]->setText("0007");
    form_->cmbIMQBits[6]->setItemIndex(3);  // bit 2
    form_->cbChangeLabel->setChecked(true);
    dialogs_.answer(vcl::IDYES);
    Click("btnChangeLabelAndLimitCounter");
    // Index 6 is row 7, hence DBD24, and Q 7.2 becomes 10000 + 7 * 8 + 3 = 10059.
    EXPECT_EQ(Get("DB19.DBD24"), 10059);
    EXPECT_FALSE(form_->cmbIMQSelection[6]->Enabled());
    EXPECT_TRUE(form_->meditTestProbeCounterLimit[0]->ReadOnly());
    EXPECT_FALSE(form_->cbChangeLabel->Checked());
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kIMQInfoKey, false));
    // The registry keeps the three list and byte values as entered, not the combined code sent to
    // DB19.
    EXPECT_EQ(reg.ReadInteger("IMQSelections7"), 2);
    EXPECT_EQ(reg.ReadInteger("IMQBytes7"), 7);
    EXPECT_EQ(reg.ReadInteger("IMQBits7"), 3);
    // WriteIMQ never stores a description, so this one was written by the program itself.
    EXPECT_EQ(reg.ReadString("IMQDescription1"), "Test Probe1");
}

// Reads the expected lines without their line feeds; a newline at the end of the file adds no
// empty entry. A file that cannot be opened yields an empty list, which then fails the comparison
// with a non-empty audit.
std::vector<std::string> Golden(const std::string& name)
{
    std::ifstream in(kvtest::SourceDir() + "/tests/variant/ui/manual/golden/" + name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST_F(VariantManualMode, TheLimitAuditWritesOneLinePerChangedItemInItemOrder)
{
    // The clock is held still for the whole test so that the audit lines can be compared with a
    // fixed file.
    rtl::ScopedFakeClock clock(46023.5);  // 1 January 2026, noon
    Make(true);
    life_->TestProbeCounterLimit[2] = 500000;
    life_->OtherLifeSpanCounterLimit[4] = 100;
    life_->SetLimitPasswordLevel = 9;
    Show();
    ASSERT_EQ(form_->meditTestProbeCounterLimit[2]->Text(), "0000500000");

    // Nothing differs: nothing is written.
    dialogs_.answer(vcl::IDYES);
    Click("btnChangeLabelAndLimitCounter");
    EXPECT_TRUE(audit_.empty());

    // Five kinds of item are changed at once: the switch, a password level, a probe limit, another
    // counter's limit and a description. The edits stay in the boxes after the No, so the Yes that
    // follows works on the same ones.
    form_->chkActivateLifeSpanCounter->setChecked(false);
    form_->meditResetErrorPasswordLevel->setText("7");
    form_->meditTestProbeCounterLimit[2]->setText("0000750000");
    form_->meditOtherLifeSpanCounterLimit[4]->setText("0000000200");
    form_->lblDescription[16]->setCaption("Tp4 Seal");
    // No answer is Yes: nothing is audited.
    dialogs_.answer(vcl::IDNO);
    Click("btnChangeLabelAndLimitCounter");
    EXPECT_TRUE(audit_.empty());
    dialogs_.answer(vcl::IDYES);
    Click("btnChangeLabelAndLimitCounter");
    std::vector<std::string> lines(audit_.begin(), audit_.end());
    EXPECT_EQ(lines, Golden("limit-audit.txt"));
    EXPECT_EQ(life_->TestProbeCounterLimit[2], 750000u);
    // Unlike the activation reset, this button does carry the cleared check box over into the
    // store.
    EXPECT_FALSE(life_->Activated);

    // A limit past the signed range ends the audit at its item, and nothing is stored.
    audit_.clear();
    form_->meditSetLimitPasswordLevel->setText("8");
    // 3000000000 would fit an unsigned 32-bit limit but is beyond the signed maximum of
    // 2147483647. The level is edited as well because it comes earlier in item order, which shows
    // how far the audit got before it stopped.
    form_->meditTestProbeCounterLimit[0]->setText("3000000000");
    dialogs_.clear();
    dialogs_.answer(vcl::IDYES);
    Click("btnChangeLabelAndLimitCounter");
    ASSERT_EQ(audit_.size(), 1u);
    EXPECT_NE(std::string(audit_[0]).find("\"Change Limit Password Level\", Before: \"9\", After: "
                                          "\"8\""),
              std::string::npos);
    EXPECT_EQ(life_->SetLimitPasswordLevel, 9);
    EXPECT_EQ(Boxes().back(), "Manual mode | '3000000000' is not a valid integer value");
}

}  // namespace

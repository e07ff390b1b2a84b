// The variant lot start form: its control codes reaching the soft PLC (DB1's option flags, the
// E-code in DB51.DBW16) and the six TCP tester links (connected or disabled by the SETVAR table),
// and its Cancel, Continue, show and tape-station clearing.
#include "tests/variant/links/tester/TesterLinkShared.h"
#include "tests/support/ScopedGlobal.h"
#include "ui/lot/StartLot.h"

#include "model/CreateNewLot.h"
#include "model/DMChip.h"
#include "plc/PLCHYBDB.h"
#include "ui/bins/DisplayBinsQty.h"

#include "core/GlobalVariable.h"
#include "links/tester/TestTCPIP.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "plc/PLCUserSettings.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/tcptester/TcpTester.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/support/PressCensus.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <set>

namespace {

// Runs the lot start form against a soft PLC and six simulated testers and checks where its
// control codes end up. FormActivate takes the codes from the settings and passes them on to the
// option boxes, the PLC link, the tape block and, through the form's links, the tester
// connections; the other tests call the form's buttons, labels and show handler. The fixture wires
// the links common to all tests, and a test adds the ones it needs before acting. Scripted dialogs
// answer the message boxes and stand in for the user in modal windows.
class VariantStartLotForm : public SoftPlcFixture {
protected:
    VariantStartLotForm()
    {
        Scans();
        plc_.TestStation1Fitted = true;
        plc_.TestStation2Fitted = true;
        TTestTCPIP::IOEOT = true;
        for (int n = 1; n <= 6; ++n) {
            tcptester::Options o;
            // Port 0 lets the system choose a free port, so the link's IPPort can be taken from
            // Port() only once Start has run.
            o.port = 0;
            testers_[size_t(n - 1)] = std::make_unique<tcptester::TcpTester>(o);
            std::string error;
            EXPECT_TRUE(testers_[size_t(n - 1)]->Start(&error)) << error;
            auto link = std::make_unique<TTestTCPIP>(n, &db52_);
            link->IPPort = testers_[size_t(n - 1)]->Port();
            links_[size_t(n - 1)] = std::move(link);
        }
        TStartLotFormLinks& l = form_.Links;
        l.Plc = &plc_;
        l.Settings = &settings_;
        l.Tape = &tape_;
        l.MachineType = [this] { return machineType_; };
        l.TcpTesterTableOn = [] { return TTestTCPIP::IOEOT.load(); };
        l.SetSETVARType = [](int index) { TTestTCPIP::SETVARType = index; };
        l.SetCombineDatalogType = [this](int index) { combineDatalog_ = index; };
        // The form numbers the links 1 to 6 while the array starts at 0.
        l.SetTesterLinkEnabled = [this](int link, bool on) {
            TTestTCPIP& t = *links_[size_t(link - 1)];
            on ? t.Enable() : t.Disable();
        };
    }
    ~VariantStartLotForm() override
    {
        // The links go first, while the testers and the DB52 image they use still exist. The
        // shared link state is reset after that, when no link of this fixture is left to use or
        // change it, and the next test starts clean.
        for (auto& l : links_) l.reset();
        kvtest::ResetTesterLinkShared();
    }
    // One bit of DB1 by its S7 address after the PLC link's exchange (the image is in the PC
    // side's byte order: S7 byte k at k XOR 1).
    bool Db1(int byte, int bit)
    {
        // The exchange comes first because the form's flags reach DB1 through it. For Db1(22, 5)
        // the bit is then taken from image byte 23, since 22 XOR 1 is 23.
        EXPECT_EQ(plc_.ExchangeHandshake(), 0);
        return (S7Bytes(1)[size_t(byte ^ 1)] >> bit) & 1;
    }
    // Gives the numbers of the links that are up at this moment. Connections come up in the
    // background, so a test that expects a new one polls this through SpinUntil.
    std::set<int> Connected()
    {
        std::set<int> on;
        for (int n = 1; n <= 6; ++n)
            if (links_[size_t(n - 1)]->Connected) on.insert(n);
        return on;
    }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TPCPLC plc_;
    CPLCTape tape_;
    CPLCUserSettings db52_;
    TfrmStartLot form_{nullptr};
    int machineType_ = 0;
    // The -1 stands for a type the form has not set yet.
    int combineDatalog_ = -1;
    std::array<std::unique_ptr<tcptester::TcpTester>, 6> testers_;
    std::array<std::unique_ptr<TTestTCPIP>, 6> links_;
};

// One activation has to carry the codes all the way: four codes tick four boxes, flags appear in
// DB1, and the table gives SETVAR type 1 and combine type 2, with links 1 and 2 on and the others
// off.
TEST_F(VariantStartLotForm, ActivationParsesTheRunningLotsCodesIntoBoxesPlcAndTesterLinks)
{
    settings_.ChipType = "CHIP-A";
    settings_.ControlFile = "#BS#T1#T2#ST";
    links_[3]->Enable();  // link 4 connected from before: the table disables it
    // Waiting until link 4 is really up gives the later "Disabled" its meaning; a link that had
    // not connected yet would look the same.
    ASSERT_TRUE(kvtest::SpinUntil([this] { return links_[3]->Connected.load(); }));

    form_.FormActivate(nullptr);
    EXPECT_EQ(form_.txtEditChipType->Text(), "CHIP-A");
    EXPECT_EQ(form_.txtEditControlFile->Text(), "#BS#T1#T2#ST");
    using namespace controlfile;
    for (Box b : {ScanOption, EnableTest1, EnableTest2, SplitTestFT})
        EXPECT_TRUE(form_.OptionBoxes[b]->Checked()) << b;
    EXPECT_FALSE(form_.OptionBoxes[SplitTestFC]->Checked());
    EXPECT_EQ(form_.SplitTestTag, "+#ST");
    EXPECT_EQ(form_.txtPackageType->Text(), "PKGDEFAULT");
    EXPECT_TRUE(Db1(13, 1));
    EXPECT_TRUE(Db1(13, 2));
    EXPECT_TRUE(Db1(22, 5));
    EXPECT_EQ(TTestTCPIP::SETVARType.load(), 1);
    EXPECT_EQ(combineDatalog_, 2);
    ASSERT_TRUE(kvtest::SpinUntil([this] {
        return Connected() == std::set<int>{1, 2};
    })) << "links 1 and 2 connect, 3 to 6 are disabled";
    EXPECT_EQ(links_[3]->StatusText, "Disabled");
    // A missing connection could just be a slow one, so the request flag is checked too: it shows
    // that these links are no longer trying to connect.
    for (int n = 3; n <= 6; ++n) EXPECT_FALSE(links_[size_t(n - 1)]->ConnectTester) << n;

    // Another lot's codes on a twin machine: station 4 tests for station 1, no table row.
    machineType_ = 1;
    // Station 4 replaces station 1 here, yet "#T1" still ticks the first test box. "#T3" ticks
    // nothing on this machine, and the DB1 flag set by the first activation goes off again.
    plc_.TestStation1Fitted = false;
    plc_.TestStation4Fitted = true;
    settings_.ControlFile = "#T1#T2#T3";
    form_.FormActivate(nullptr);
    EXPECT_TRUE(form_.OptionBoxes[EnableTest1]->Checked());
    EXPECT_FALSE(form_.OptionBoxes[EnableTest3]->Checked());
    EXPECT_FALSE(Db1(22, 5));
    EXPECT_EQ(Connected(), (std::set<int>{1, 2})) << "no row matches: the links stay";
}

// Two E codes are given but DBW16 holds one number: 5, from the later and higher of the two. The
// flags for the codes travel separately, through DB1.
TEST_F(VariantStartLotForm, TheECodeReachesDB51AndTheFlagDB1)
{
    settings_.ControlFile = "#E3#E5#PD#NA";
    form_.FormActivate(nullptr);
    EXPECT_EQ(Get("DB51.DBW16"), 5);
    EXPECT_TRUE(Db1(31, 6));
    EXPECT_TRUE(Db1(31, 5));
    EXPECT_TRUE(Db1(28, 2));
    settings_.ControlFile = "";
    form_.FormActivate(nullptr);
    EXPECT_EQ(Get("DB51.DBW16"), 0);
    EXPECT_FALSE(Db1(31, 6));
    EXPECT_FALSE(Db1(28, 2));
    EXPECT_EQ(dialogs_.count(), 0u);
}

// An alias whose codes hold "#C1" brings the command's codes too, and with them the tester
// activations and the flexible bin switches; the edit keeps the text as it was.
TEST_F(VariantStartLotForm, AliasesExpandBeforeCommandCodesAndTheEditKeepsItsText)
{
    // The two expansions depend on their order. "#ALIAS1" first grows to "#ALIAS1#C1#AL", and the
    // "#C1" gained there makes the second step add "#A1#FT". Run the other way round, the second
    // step would find no "#C1" and the tester activations would stay as they were.
    form_.Links.ExpandAliases = [](AnsiString& codes) {
        if (codes.find("#ALIAS1") != AnsiString::npos) codes += "#C1#AL";
    };
    form_.Links.ExpandCommandCodes = [](AnsiString& codes) {
        if (codes.find("#C1") != AnsiString::npos) codes += "#A1#FT";
    };
    // An optional tells a switch that was not called from one called with false, which the second
    // half of this test relies on.
    std::optional<bool> flexi, rs232, alert;
    form_.Links.SetFlexiBinActivated = [&](bool on) { flexi = on; };
    form_.Links.SetFlexiBinRS232TestResult = [&](bool on) { rs232 = on; };
    form_.Links.SetYieldAlert = [&](bool on) { alert = on; };
    // Both activations start opposite to what "#A1" asks for, so each check below proves a change.
    settings_.ActivateTesterNo1 = false;
    settings_.ActivateTesterNo2 = true;
    settings_.ControlFile = "#ALIAS1";
    form_.FormActivate(nullptr);
    EXPECT_EQ(form_.txtEditControlFile->Text(), "#ALIAS1");
    EXPECT_TRUE(settings_.ActivateTesterNo1);
    EXPECT_FALSE(settings_.ActivateTesterNo2);
    EXPECT_EQ(flexi, true);
    EXPECT_EQ(rs232, false);
    EXPECT_EQ(alert, true);

    // Without "#C1"/"#C2" the activations and switches are left alone.
    flexi.reset();
    // "#A2" would swap the two testers if it were obeyed, so the unchanged activations show that
    // it was ignored. The yield alert is still set, now to false, because it does not depend on a
    // command code.
    settings_.ControlFile = "#A2#FT";
    form_.FormActivate(nullptr);
    EXPECT_TRUE(settings_.ActivateTesterNo1);
    EXPECT_FALSE(settings_.ActivateTesterNo2);
    EXPECT_FALSE(flexi.has_value());
    EXPECT_EQ(alert, false);
}

// Checking the box opens the window through its change handler, and once the window closes the
// form unchecks the box itself. That second change must not open another window, hence the count
// of 1 after it.
TEST_F(VariantStartLotForm, TheBinSummaryWindowShowsSideOnesSummaryAndEachCheckMakesANewOne)
{
    form_.Links.LotBinSummary = [] { return AnsiString("Bin   1 PASS  10 units"); };
    form_.cbRetrieveTHBinSummary->setChecked(true);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "TH Bin Summary");
    ASSERT_NE(form_.BinSummaryEdit, nullptr);
    EXPECT_EQ(form_.BinSummaryEdit->Lines()->Get(0), "Bin   1 PASS  10 units");
    EXPECT_EQ(form_.BinSummaryEdit->Font()->Name(), "Arial");
    EXPECT_EQ(form_.BinSummaryWindow->Width(), 800);
    EXPECT_FALSE(form_.cbRetrieveTHBinSummary->Checked()) << "unchecked once the window closed";
    EXPECT_EQ(dialogs_.count(), 1u) << "unchecking shows nothing";

    // A second check makes a new window owned by the first one, so the earlier window is still
    // there until FormClose lets go of both and sets the pointers to null.
    vcl::TForm* first = form_.BinSummaryWindow;
    form_.cbRetrieveTHBinSummary->setChecked(true);
    EXPECT_EQ(dialogs_.count(), 2u);
    EXPECT_NE(form_.BinSummaryWindow, first);
    EXPECT_EQ(form_.BinSummaryWindow->Owner(), first);

    form_.CloseWithoutConfirm = 1;
    vcl::TCloseAction action = vcl::caHide;
    form_.FormClose(nullptr, action);
    EXPECT_EQ(form_.BinSummaryWindow, nullptr);
    EXPECT_EQ(form_.BinSummaryEdit, nullptr);
}

// A failed write of the tape block brings one box and must not end the parse: the DB1 flags for
// "#E2" and "#RP" still arrive.
TEST_F(VariantStartLotForm, AnUnwritableTapeBlockIsToldAndTheParseGoesOn)
{
    Sim("FAULT DB51 UNWRITABLE");
    settings_.ControlFile = "#E2#RP";
    form_.FormActivate(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Unable to write user timers DB51!!");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "CPLCTape - WriteCounter");
    EXPECT_TRUE(Db1(31, 6)) << "the flags reach DB1 all the same";
    EXPECT_TRUE(Db1(13, 0));
    // The write fault is lifted before the read fault is set, so the second activation adds
    // exactly one box, the one for reading.
    Sim("FAULT CLEAR");
    Sim("FAULT DB51 UNREADABLE");
    form_.FormActivate(nullptr);
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[1].text, "Unable to read user timers DB51!!");
    EXPECT_EQ(dialogs_.boxes()[1].caption, "CPLCTape - ReadCounter");
}

// The lambda plays a product directory holding CHIP-A alone. A chip type missing there stops
// Cancel before it sets its status text; a known one passes without a box.
TEST_F(VariantStartLotForm, CancelWithoutThePreviousChipTypeShowsMessage310)
{
    settings_.ChipType = "GONE";
    form_.Links.ChipTypeInDirectory = [](const AnsiString& chip) { return chip == "CHIP-A"; };
    form_.btnCancelClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Cannot find previous ChipType !");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Start Lot");
    EXPECT_NE(form_.paMessage->Caption(), "CANCEL Button clicked");

    settings_.ChipType = "CHIP-A";
    form_.btnCancelClick(nullptr);
    EXPECT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(form_.paMessage->Caption(), "CANCEL Button clicked");
}

// Three double clicks on the same label: ignored outside edit mode, then answered Cancel with the
// station kept, then OK with the station emptied, marked as changed and its scanner cleared.
TEST_F(VariantStartLotForm, TapeLabelsClearAStationOnlyInAStationChangeAndAfterOK)
{
    form_.TapeBauNo[2] = "BAU-2";
    form_.lblTapeDblClick(2);
    EXPECT_EQ(dialogs_.count(), 0u) << "outside a station change nothing happens";
    form_.TapeStationEditMode = true;
    dialogs_.answer(vcl::IDCANCEL);
    form_.lblTapeDblClick(2);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Start Lot - Clear Tape Station2");
    EXPECT_EQ(form_.TapeBauNo[2], "BAU-2");
    EXPECT_FALSE(form_.TapeStationChanged[2]);

    int scannerCleared = 0;
    form_.Links.ClearStationScanner = [&](int n) { scannerCleared = n; };
    form_.Links.ForceNewTapeReelScan = [] { return true; };
    plc_.StopRequest = false;
    dialogs_.answer(vcl::IDOK);
    form_.lblTapeDblClick(2);
    EXPECT_EQ(form_.TapeBauNo[2], "");
    EXPECT_TRUE(form_.TapeStationChanged[2]);
    EXPECT_EQ(scannerCleared, 2);
    EXPECT_TRUE(plc_.StopRequest) << "a forced reel scan holds the machine";
}

// The SecsGem button replaces New Lot in all three states but can be pressed in state 3 alone.
// StopRequest is lowered in each round so that each show has to raise it anew.
TEST_F(VariantStartLotForm, ShowHoldsTheMachineAndSwapsNewLotForTheSecsGemButton)
{
    bool secsGem = true;
    int state = 5;
    form_.Links.SecsGemActivated = [&] { return secsGem; };
    form_.Links.SecsGemControlState = [&] { return state; };
    for (int s : {0, 5, 3}) {
        state = s;
        plc_.StopRequest = false;
        form_.FormShow(nullptr);
        EXPECT_TRUE(plc_.StopRequest);
        EXPECT_FALSE(form_.btnNewLot->Visible());
        EXPECT_TRUE(form_.btnSecsGemNewLot->Visible());
        EXPECT_EQ(form_.btnSecsGemNewLot->Enabled(), s == 3) << "control state " << s;
        EXPECT_FALSE(form_.btnContinueLot->Enabled()) << "no lot open";
    }
    secsGem = false;
    form_.FormShow(nullptr);
    EXPECT_TRUE(form_.btnNewLot->Visible());
    EXPECT_FALSE(form_.btnSecsGemNewLot->Visible());
}

// With no IsContinueReelAllowed link set, Continue is refused and the mode stays 2. Once allowed,
// the mode is already 3 when the user declines the confirmation, so a cancelled Continue does not
// bring the old mode back.
TEST_F(VariantStartLotForm, ContinueRefusedOnTheSideLeavesTheModeAndAnsweredCancelRefreshes)
{
    form_.StartLotMode = 2;
    form_.btnContinueLotClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text,
              "Continue Lot have been disabled! Use New Lot (Abort) to proceed !");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Start Lot - Lot Disabled");
    EXPECT_EQ(form_.StartLotMode, 2);

    form_.Links.IsContinueReelAllowed = [] { return true; };
    form_.Links.ConfirmSelection = [](const AnsiString&) { return false; };
    form_.btnContinueLotClick(nullptr);
    EXPECT_EQ(form_.StartLotMode, 3);
    EXPECT_EQ(form_.paMessage->Caption(), "CONTINUE Lot cancel by user");
    EXPECT_EQ(dialogs_.boxes().back().caption, "Start Lot");
    EXPECT_TRUE(form_.btnClose->Enabled());

    bool uploaded = false;
    form_.Links.ConfirmSelection = [](const AnsiString&) { return true; };
    form_.Links.UploadTestProgramsForContinue = [&] { return uploaded = true; };
    settings_.TestProgramVerified = false;
    form_.btnContinueLotClick(nullptr);
    EXPECT_TRUE(uploaded);
    EXPECT_TRUE(settings_.TestProgramVerified);
    EXPECT_EQ(form_.paMessage->Caption(), "CONTINUE Lot: Completed successfully");
    EXPECT_EQ(settings_.TimeStampContinueLot.size(), 14u);
}

// New Lot: an accepted "Create New Lot Options" (here "Continue test program", which the side then
// refuses) clears the bin display's high-yield container map in the soft PLC before the lot start
// goes on; Cancel leaves it.
TEST_F(VariantStartLotForm, NewLotClearsTheHighYieldMapUnlessTheOptionsAreCancelled)
{
    CPLCHYBDB hyb;
    hyb.Activated = true;
    // Word 4 of the image is byte address 8, read below as DB88.DBW8. The 77 is written to the
    // soft PLC so that a reset can be told from a block that was 0 all along.
    hyb.SetDB88Word(4, 77);
    ASSERT_TRUE(hyb.WriteDB88());
    TfrmDisplayBinsQty display(nullptr);
    display.Links.HighYield = &hyb;
    display.Links.UserSettings = &db52_;
    form_.Links.ResetHighYieldMap = [&display] { display.ResetHighYieldMap(); };
    TfrmCreateNewLot options(nullptr);
    // Points the global at the local form and gives it back at the end of the scope. Being
    // declared after options, it lets go before that form is destroyed.
    kvtest::ScopedGlobal<TfrmCreateNewLot> made(frmCreateNewLot, &options);
    auto choose = [this](vcl::TModalResult r) {
        // The result is captured by value because the handler runs later, inside the click, when
        // the call of choose is over.
        dialogs_.onModal("frmCreateNewLot", [r](vcl::TForm& f) { f.setModalResult(r); });
    };
    // Cancel is tried first, while the 77 is still there to be kept; the accepted run afterwards
    // wipes it.
    choose(vcl::mrCancel);
    form_.btnNewLot->Click();
    EXPECT_EQ(form_.paMessage->Caption(), "NEW Lot: User cancel");
    EXPECT_EQ(Get("DB88.DBW8"), 77);
    EXPECT_EQ(display.meAssignTestBin[3]->Text(), "");

    choose(vcl::mrIgnore);
    form_.btnNewLot->Click();
    EXPECT_EQ(Get("DB88.DBW8"), 0);
    EXPECT_EQ(display.meAssignTestBin[3]->Text(), "0000");
}

// The press sweep of New Lot's dialog: while the dialog waits, each press the lot window offers
// and New Lot again; while its OK asks whether a used lot number is to be revised ("Lot Header"),
// each press of both windows, OK again, Cancel and the close among them, every box accepted. Each
// is refused with a box or does nothing: the dialog hands over the first free revision of the
// number and the chip-type filter typed, the lot start takes them once (the filter's chip type,
// which the product directory here lacks, cancels it and gives the number back), no other number
// stays registered, and the mailbox commands and status are those of a New Lot nobody pressed
// into.
TEST_F(VariantStartLotForm, EachPressWhileItsDialogOrItsConfirmationWaitsIsRefusedOrDoesNothing)
{
    // The presses are picked by this seed, and the trace prints how to repeat the run when a check
    // fails.
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    const TclsDMChip chipData(nullptr);  // its lot table, where the dialog looks the number up
    TfrmCreateNewLot options(nullptr);
    kvtest::ScopedGlobal<TfrmCreateNewLot> made(frmCreateNewLot, &options);
    options.Links.Settings = &settings_;
    const char* used = "VLOT1";
    // "VLOT1_A" is the revision expected from one OK. The other two are what a second OK could
    // leave behind: the next free letter, or a revision of the number already revised.
    const std::vector<std::string> revisions = {"VLOT1_A", "VLOT1_B", "VLOT1_A_A"};
    struct Effects {
        std::vector<std::string> mailbox, registered;
        AnsiString status, lot, filter;
    };
    // Plays one whole New Lot with the given presses and returns what it left behind. The boxes
    // and the simulator's log are emptied first and the lot numbers deleted at the end, so both
    // runs start alike and their effects can be compared.
    const auto newLot = [&](const std::vector<kvtest::Press>& inDialog,
                            const std::vector<kvtest::Press>& inBox) {
        dialogs_.clear();
        Sim("LOG CLEAR");
        EXPECT_TRUE(CLotID().Create(used));
        dialogs_.onModal("frmCreateNewLot", [&](vcl::TForm&) {
            // These presses come before the fields are filled in, so the values typed afterwards
            // are the ones that OK works with.
            kvtest::PressEach(inDialog);
            options.txtEditLotStStaffID->setText("S7");
            options.txtEditLotStHeaderLotNo->setText(used);
            options.rgTestProgram->setItemIndex(1);
            options.editChiptypeFilter->setText("CHIP*");
            // Set up ahead of OK, because the question appears inside that click and the second
            // list of presses has to run while it is still unanswered.
            kvtest::LoginDropAtBox pressing("Revise Lot No.?", [&] { kvtest::PressEach(inBox); });
            options.btnOKClick(nullptr);
            EXPECT_TRUE(pressing.Dropped()) << "no question to revise the number";
        });
        form_.btnNewLot->Click();
        Effects e{
            {},
            {},
            form_.paMessage->Caption(),
            form_.LotNo,
            options.ChipTypeFilterApplied ? options.editChiptypeFilter->Text() : AnsiString()};
        for (const std::string& line : Log())
            if (line.rfind("MAILBOX", 0) == 0) e.mailbox.push_back(line);
        for (const std::string& id : revisions)
            if (!CLotID().IsFree(id)) e.registered.push_back(id);
        for (const std::string& id : revisions) CLotID().Delete(id);
        CLotID().Delete(used);
        // Cancel comes after the effects are collected, since it writes a status text of its own.
        form_.btnCancelClick(nullptr);
        return e;
    };
    dialogs_.setDefaultAnswer(vcl::IDYES);
    // The run without presses is the yardstick. Its own results are asserted first, so that two
    // equally wrong runs cannot pass as equal.
    const Effects alone = newLot({}, {});
    ASSERT_EQ(alone.lot, "VLOT1_A");
    ASSERT_EQ(alone.filter, "CHIP*");
    ASSERT_TRUE(alone.registered.empty()) << "the number stays with the refused chip type's lot";
    form_.Show();
    std::vector<kvtest::Press> inDialog =
        kvtest::PressSample(kvtest::PressCensus({&form_}), seed, 8);
    // The sample of 8 may miss the presses that matter most, so New Lot, OK, Cancel and close are
    // added by hand.
    inDialog.push_back({"New Lot again", [this] { form_.btnNewLotClick(nullptr); }});
    std::vector<kvtest::Press> inBox =
        kvtest::PressSample(kvtest::PressCensus({&form_, &options}), seed, 8);
    inBox.push_back({"OK again", [&] { options.btnOKClick(nullptr); }});
    inBox.push_back({"Cancel", [&] { options.btnCancelClick(nullptr); }});
    inBox.push_back({"close", [&] { options.Close(); }});
    const Effects swept = newLot(inDialog, inBox);
    // Equal effects would prove nothing if the presses had come too late, so a refusal from inside
    // the wait has to be found among the boxes.
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "Start Lot - New Lot", "new lot"))
        << "the presses came after the wait";
    EXPECT_EQ(swept.status, alone.status);
    EXPECT_EQ(swept.lot, alone.lot);
    EXPECT_EQ(swept.filter, alone.filter);
    EXPECT_EQ(swept.registered, alone.registered) << "a number registered for no lot";
    EXPECT_EQ(swept.mailbox, alone.mailbox);
}

}  // namespace

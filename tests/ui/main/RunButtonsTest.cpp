// The main window's run controls against the soft PLC in this process: the main window and the
// tester form made as the start makes them, the PLC link's DB1 exchange run by the test, and
// the soft PLC scanned by the test, so what reaches it is read from its command log.
#include "core/GlobalVariable.h"
#include "hostlink/HostFileLink.h"
#include "links/scan/Detape.h"
#include "links/scan/DetapeForm.h"
#include "links/tester/HandOver.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/Tester.h"
#include "model/BinSorter.h"
#include "model/LotManagement.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCManager.h"
#include "plc/PLCUserSettings.h"
#include "reports/MachineData.h"
#include "sequence/CycleDisplay.h"
#include "sequence/ThreadMain.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Presses the main window's run, stop, feeding, reset, end-lot and reference buttons and checks
// the questions, the request flags on the PLC link and the commands in the soft PLC's log. A run
// press only raises a flag on PCPLC; Exchange() carries it over and the scan after it lets the
// soft PLC act, while end-lot and reference commands arrive with a scan alone. The fixture points
// the global form pointers at its own members and clears them at the end. Answers must be queued
// in dialogs_ before the click that asks for them.
class RunButtons : public SoftPlcFixture {
protected:
    RunButtons()
    {
        // Drops a manager left by an earlier test before DoCreate runs, so the window starts with
        // a fresh one; the destructor does the same for the next test.
        CPLCManager::DestroyInstance();
        frmMainForm = &main_;
        main_.DoCreate();
        tester_ = std::make_unique<TfrmTester>(nullptr);
        frmTester = tester_.get();
        // The error window posts through its catalogue; an empty one answers every number.
        kvtest::WriteCatalogue({});
        frmErrorMsg = &errors_;
        frmReassignBin = &reassign_;
        frmReassignBinR61AB = &reassignB_;
        // A lot was started: the test program is verified, the host side lets the machine run.
        main_.GlobalVar->TestProgramVerified = true;
        // One scan lets the soft PLC settle, and boxes raised during creation are dropped, so each
        // test counts its dialogs from zero.
        Scans(1);
        dialogs_.clear();
    }
    ~RunButtons() override
    {
        // The worker goes first. It was made with display_, which is declared after main_ and so
        // is destroyed before it; left in main_, the worker would outlive its display.
        main_.ThreadMain.reset();
        frmReassignBin = nullptr;
        frmReassignBinR61AB = nullptr;
        frmErrorMsg = nullptr;
        tester_.reset();
        frmTester = nullptr;
        // Runs while frmMainForm still points at the window; the pointer is cleared only
        // afterwards.
        main_.FormDestroy(&main_);
        vcl::Application->ClearTerminated();
        frmMainForm = nullptr;
        CPLCManager::DestroyInstance();
    }

    // The worker's DB1 exchange, then a scan of the soft PLC.
    void Exchange()
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(main_.PCPLC->ExchangeHandshake(), 0);
        // Scanning after the exchange means that the soft PLC's answer to what was just sent is
        // read by the next Exchange(), not by this one.
        Scans(1);
    }
    // A worker thread object, not started, whose displays the test calls.
    TThreadMain& Thread()
    {
        // Made on first use and then kept, so later calls in a test reach the same worker with its
        // pending requests. The controls are bound once, after ThreadMain is set.
        if (!main_.ThreadMain) {
            main_.ThreadMain = std::make_unique<TThreadMain>(main_.MainThreadHost(), display_);
            main_.BindRunControls();
        }
        return *main_.ThreadMain;
    }
    // Captions in the order the boxes appeared. Comparing the whole list also catches a box too
    // many, and an empty list means that nothing was shown.
    std::vector<std::string> Captions()
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes()) out.push_back(b.caption);
        return out;
    }
    // Nothing was requested: the start left every flag as it found it.
    void ExpectNothingRequested()
    {
        // The caller must have StopRequest raised before the click. A start that passes lowers it,
        // so finding it still raised shows that the start was turned down before that point.
        TPCPLC& plc = *main_.PCPLC;
        EXPECT_FALSE(plc.AutoRunRequest);
        EXPECT_FALSE(plc.CycleRunRequest);
        EXPECT_TRUE(plc.StopRequest);
        for (const vcl::TBitBtn* b : {main_.btnAutoRun, main_.btnCycleRun}) {
            EXPECT_TRUE(b->Enabled()) << b->Name();
            // A run press sets the tag to 1, so 0 means that no run is waiting on this button.
            EXPECT_EQ(b->Tag(), 0) << b->Name();
        }
    }

public:
    // Open to the table of cases below.
    vcl::ScriptedDialogs dialogs_;
    // Declared after dialogs_, so the scripted dialogs exist before the window is constructed and
    // until after it is destroyed.
    TfrmMainForm main_{nullptr};
    std::unique_ptr<TfrmTester> tester_;
    TfrmErrorMsg errors_{nullptr};
    TfrmReassignBin reassign_{nullptr};
    TfrmReassignBinR61AB reassignB_{nullptr};
    TCycleDisplay display_;
};

// The run strip beside the station panels and the machine buttons of the upper strip, with
// their hints and first states as designed.
TEST_F(RunButtons, TheRunControlsAreTheirDesign)
{
    struct Control {
        const vcl::TControl* control;
        const char* parent;
        const char* hint;
        bool enabled;
    };
    // Only the error reset starts disabled: there is no error to reset yet.
    const Control controls[] = {
        {main_.btnBowlStop, "pnlTape7", "Start or Stop Input Feeding(VB/ Tube)", true},
        {main_.btnCycleRun, "pnlTape8", "Activate machine to run 1 cycle", true},
        {main_.btnStopRun, "pnlTape8", "Stop machine running in Auto mode", true},
        {main_.btnAutoRun, "pnlTape8", "Activate machine to run in AUTO mode", true},
        {main_.btnEndLot, "pnlTape8", "End production lot by clearing machine", true},
        {main_.btnServoRef, "pnlProdInfo",
         "Activate machine servomotors reference and clear machine", true},
        {main_.btnStepperRef, "pnlProdInfo", "Activate machine stepper motors reference", true},
        {main_.btnResetError, "pnlProdInfo", "Reset machine error", false},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.control->Name());
        EXPECT_EQ(c.control->Parent()->Name(), c.parent);
        EXPECT_EQ(c.control->Hint(), c.hint);
        EXPECT_EQ(c.control->Enabled(), c.enabled);
        EXPECT_EQ(c.control->Tag(), 0);
    }
    EXPECT_EQ(main_.labelBowlStatus->Caption(), "RUN");
    EXPECT_EQ(main_.labelMachineStatus->Caption(), "STOP");
    for (const vcl::TPanel* p : {main_.pnlTape7, main_.pnlTape8}) {
        EXPECT_EQ(p->Parent(), main_.Panel1);
        EXPECT_EQ(p->Height(), 115);
        EXPECT_TRUE(p->Visible());
    }
    EXPECT_EQ(main_.btnAutoRun->Height(), 81);
    EXPECT_EQ(main_.labelMachineStatus->Top(), 79);
    EXPECT_FALSE(main_.HybAbortLotEnded);
    EXPECT_FALSE(main_.ReelRemovalAbortLotEnded);
}

TEST_F(RunButtons, AutoRunPassesTheChainAndTheNextExchangeStartsTheMachineOnce)
{
    main_.btnAutoRun->Click();
    EXPECT_EQ(dialogs_.count(), 0u);
    TPCPLC& plc = *main_.PCPLC;
    EXPECT_TRUE(plc.AutoRunRequest);
    EXPECT_FALSE(plc.StopRequest) << "the link's own check cleared it";
    EXPECT_FALSE(main_.btnAutoRun->Enabled());
    EXPECT_EQ(main_.btnAutoRun->Tag(), 1);

    Exchange();
    EXPECT_FALSE(plc.AutoRunRequest) << "one-shot";
    // A second exchange gives a request that was not cleared the chance to be sent again; a single
    // AUTORUN in the log rules that out.
    Exchange();
    EXPECT_EQ(LogCount("AUTORUN"), 1u);
}

TEST_F(RunButtons, CycleRunRequestsOneCycle)
{
    main_.btnCycleRun->Click();
    EXPECT_TRUE(main_.PCPLC->CycleRunRequest);
    EXPECT_FALSE(main_.btnCycleRun->Enabled());
    EXPECT_EQ(main_.btnCycleRun->Tag(), 1);
    Exchange();
    EXPECT_EQ(LogCount("CYCLERUN"), 1u);
}

TEST_F(RunButtons, AStartWhileTheOtherRunWaitsDoesNothingAtAll)
{
    main_.btnCycleRun->Click();
    // Raised by hand so that it would show if the second press got as far as lowering it.
    main_.PCPLC->StopRequest = true;
    main_.btnAutoRun->Click();
    EXPECT_FALSE(main_.PCPLC->AutoRunRequest);
    EXPECT_TRUE(main_.PCPLC->StopRequest);
    EXPECT_TRUE(main_.btnAutoRun->Enabled());
    EXPECT_EQ(dialogs_.count(), 0u);
}

// Each refused start reports once, as its check says, and requests nothing.
TEST_F(RunButtons, EachRefusedStartReportsItsCheckAndRequestsNothing)
{
    // One refused start. autoRun picks the button, arrange breaks one condition, boxes and report
    // say what the operator gets, and check, which may be empty, looks at what those two cannot
    // show, such as a posted error number.
    struct Case {
        const char* name;
        bool autoRun;
        std::function<void(RunButtons&)> arrange;
        std::vector<std::string> boxes;  // captions
        std::string report;              // the error window's posting
        std::function<void(RunButtons&)> check;
    };
    const Case cases[] = {
        {"TCP tester link down: connect, nothing else",
         true,
         [](RunButtons& t) {
             // Two links are down at once, to show that a press tries to connect only the first it
             // finds and leaves the other for later.
             t.tester_->TCPTester2->ConnectTester = true;
             t.tester_->TCPTester2->LinkState = 2;
             t.tester_->TCPTester3->ConnectTester = true;
             t.tester_->TCPTester3->LinkState = 3;
         },
         {},
         "",
         [](RunButtons& t) {
             EXPECT_EQ(t.tester_->TCPTester2->ConnectAttempts, 1) << "the first such link";
             EXPECT_EQ(t.tester_->TCPTester3->ConnectAttempts, 0);
         }},
        {"QM server switched on, no client yet",
         false,
         [](RunButtons& t) {
             t.tester_->QMServer->ConnectServer = true;
             t.tester_->QMServer->ServerState = 4;
         },
         {},
         "QM Disconnected ! Please ensure TCP connection in QM are ready before continue to run "
         "machine !",
         {}},
        {"QM server's client gone",
         true,
         [](RunButtons& t) {
             // A different ServerState from the case before, yet the same report is expected, and
             // this time from the auto run button.
             t.tester_->QMServer->ConnectServer = true;
             t.tester_->QMServer->ServerState = 2;
         },
         {},
         "QM Disconnected ! Please ensure TCP connection in QM are ready before continue to run "
         "machine !",
         {}},
        {"bin re-assignment open",
         true,
         [](RunButtons& t) { t.reassignB_.Show(); },
         {"Flexi Bin Sort"},
         "",
         {}},
        {"host side 1 refuses",
         false,
         [](RunButtons& t) { t.tester_->OrvoNet1->AllowMachineToRun = false; },
         {"Machine Action"},
         "",
         {}},
        {"lot management refuses",
         true,
         [](RunButtons& t) {
             // Both are needed: the permission counts only while lot management is switched on.
             t.tester_->LotManagement->ActivateLotManagement = true;
             t.tester_->LotManagement->AllowMachineToRun = false;
         },
         {"Machine Action"},
         "",
         {}},
        {"red tape panel, cycle run",
         false,
         [](RunButtons& t) { t.main_.pnlTape[2]->setColor(vcl::clRed); },
         {"MC Action"},
         "",
         [](RunButtons& t) {
             // Panels are indexed from 0 and reported from 1, so pnlTape[2] is TapeReel 3 in the
             // text.
             EXPECT_EQ(t.dialogs_.last().text,
                       "Please make sure TapeReel 3 is not in RED "
                       "color.\r\nPlease scan Tape 3 barcode again !!");
         }},
        {"red tape panel, auto run: the link's check",
         true,
         [](RunButtons& t) { t.main_.pnlTape[4]->setColor(vcl::clRed); },
         {"Manual Mode - Tape Scanner"},
         "",
         {}},
        {"forced high-yield abort",
         true,
         [](RunButtons& t) {
             t.main_.PLCHYBDB->Activated = true;
             t.main_.PLCHYBDB->ForceAbortLot = true;
         },
         {},
         "",
         [](RunButtons& t) { EXPECT_EQ(t.errors_.LastPostedError, 2973); }},
        {"test program not verified",
         false,
         [](RunButtons& t) { t.main_.GlobalVar->TestProgramVerified = false; },
         {"Manual Mode"},
         "",
         {}},
        // The earlier check wins: the re-assignment window before the lot's permission.
        {"two checks fail",
         true,
         [](RunButtons& t) {
             t.reassign_.Show();
             t.tester_->OrvoNet1->AllowMachineToRun = false;
         },
         {"Flexi Bin Sort"},
         "",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunButtons& t = *this;
        TPCPLC& plc = *main_.PCPLC;
        // Raised before each press, as ExpectNothingRequested() relies on it.
        plc.StopRequest = true;
        c.arrange(t);
        (c.autoRun ? main_.btnAutoRun : main_.btnCycleRun)->Click();
        // Exact lists, so a start that two checks refuse must still show one box only.
        EXPECT_EQ(Captions(), c.boxes);
        EXPECT_EQ(main_.LastRunReport, c.report);
        // Calling an empty std::function would throw, so cases without a check are skipped here.
        if (c.check) c.check(t);
        ExpectNothingRequested();

        // Back to a start that passes.
        dialogs_.clear();
        // All cases share one fixture, so whatever arrange changed has to be undone here, or it
        // would refuse the next case too. A new case that touches another setting needs its own
        // undo in this block.
        main_.LastRunReport.clear();
        for (TTestTCPIP* link : {tester_->TCPTester2, tester_->TCPTester3}) {
            link->ConnectTester = false;
            link->LinkState = 0;
        }
        tester_->QMServer->ConnectServer = false;
        tester_->QMServer->ServerState = 0;
        reassign_.Hide();
        reassignB_.Hide();
        tester_->OrvoNet1->AllowMachineToRun = true;
        // AllowMachineToRun stays false from its case. With lot management switched off, the later
        // cases still expect their own refusal and not this one.
        tester_->LotManagement->ActivateLotManagement = false;
        for (vcl::TPanel* p : main_.pnlTape) p->setColor(vcl::clBtnFace);
        // ForceAbortLot likewise stays raised; without Activated it holds nothing.
        main_.PLCHYBDB->Activated = false;
        main_.GlobalVar->TestProgramVerified = true;
        // Cleared so that a number posted in one case cannot pass for the next one's.
        errors_.LastPostedError = 0;
    }
}

TEST_F(RunButtons, TheTwinMachineRunsWhenEitherLotSideAllows)
{
    tester_->OrvoNet1->AllowMachineToRun = false;
    tester_->OrvoNet2->AllowMachineToRun = true;
    // Side 1 refuses and side 2 allows, so the machine type alone decides: type 2 asks side 1 and
    // gets false, type 1 accepts either side and gets true.
    main_.MachineType = 2;
    EXPECT_FALSE(main_.LotAllowsRun()) << "only side 1 counts off the twin machine";
    main_.MachineType = 1;
    EXPECT_TRUE(main_.LotAllowsRun());
    main_.btnAutoRun->Click();
    EXPECT_TRUE(main_.PCPLC->AutoRunRequest);
}

TEST_F(RunButtons, StopIsAcceptedInEveryState)
{
    TPCPLC& plc = *main_.PCPLC;
    for (bool stopped : {true, false}) {
        // Lowered in each round, so the second press has to raise it itself and cannot pass on the
        // first one's result.
        plc.StopRequest = false;
        plc.MachineStopped = stopped;
        main_.btnStopRun->Click();
        EXPECT_TRUE(plc.StopRequest) << stopped;
    }
    Exchange();
    // After a second exchange the stop still stands in DB1, unlike a run request, which one
    // exchange uses up.
    Exchange();
    EXPECT_EQ(Get("DB1.DBX2.0"), 1);
}

// The soft PLC's last report of a standing machine counts as a stop only while no run request
// can have started it since: End Lot pressed just after Auto Run, before the soft PLC's answer
// to the request was read, must wait for that answer instead of ending a lot whose machine runs.
TEST_F(RunButtons, AStandingReportOlderThanTheRunRequestIsNoStop)
{
    TPCPLC& plc = *main_.PCPLC;
    // A zero wait asks for the answer of this moment. The call is not a plain query: when it
    // returns false it has also raised StopRequest, which is why the test lowers that flag again
    // before exchanges that should let the machine run.
    const auto holdsNow = [&] { return plc.HoldUntilStopped(std::chrono::milliseconds(0)); };
    // Brings in a first standing report, without which the hold below would have nothing old to
    // mistake for a stop.
    Exchange();
    ASSERT_TRUE(plc.ReportedStopped);
    main_.btnAutoRun->Click();
    ASSERT_TRUE(plc.AutoRunRequest);
    EXPECT_FALSE(holdsNow()) << "the run request is not sent yet";
    plc.StopRequest = false;  // the press again, as the hold raised the stop
    Exchange();               // carries the run; read before the soft PLC took it
    EXPECT_TRUE(plc.ReportedStopped);
    EXPECT_FALSE(holdsNow()) << "the standing report predates the run";
    plc.StopRequest = false;
    // Reads what the soft PLC answered in the scan that closed the previous exchange, the first
    // report made after it took the run.
    Exchange();
    EXPECT_FALSE(plc.ReportedStopped) << "the machine runs";
    EXPECT_FALSE(holdsNow());
    // The stop the hold raised stands the machine: its report is a stop again.
    Exchange();
    // The exchange before this one delivers the stop and its scan stands the machine; this one
    // reads that report back.
    Exchange();
    EXPECT_TRUE(plc.ReportedStopped);
    EXPECT_TRUE(holdsNow());
}

TEST_F(RunButtons, InputFeedingFollowsItsLabel)
{
    TPCPLC& plc = *main_.PCPLC;
    EXPECT_EQ(main_.labelBowlStatus->Caption(), "RUN");
    // The caption is the state: a press on RUN stops the feeding and a press on STOP starts it
    // again, with colour and style changing along.
    main_.btnBowlStop->Click();
    EXPECT_TRUE(plc.FeedingStop);
    EXPECT_EQ(main_.labelBowlStatus->Caption(), "STOP");
    EXPECT_EQ(main_.labelBowlStatus->Font()->Color(), vcl::clRed);
    EXPECT_EQ(main_.labelBowlStatus->Font()->Style(), vcl::fsBold);
    main_.btnBowlStop->Click();
    EXPECT_FALSE(plc.FeedingStop);
    EXPECT_EQ(main_.labelBowlStatus->Caption(), "RUN");
    EXPECT_EQ(main_.labelBowlStatus->Font()->Color(), vcl::clLime);
    EXPECT_EQ(main_.labelBowlStatus->Font()->Style(), vcl::fsBold | vcl::fsItalic);
}

// A request that did not start the machine gives its button back on the fourth STOP display.
TEST_F(RunButtons, TheStopDisplaysGiveARefusedRunButtonBackAfterFour)
{
    TThreadMain& thread = Thread();
    main_.btnAutoRun->Click();
    ASSERT_FALSE(main_.btnAutoRun->Enabled());
    // The press leaves the tag at 1. The first display makes it 2, the second 3 and the third 0,
    // with the button still disabled; the fourth finds 0 and enables it.
    const int tags[] = {2, 3, 0};
    for (int tag : tags) {
        thread.ShowMachineStopped();
        EXPECT_FALSE(main_.btnAutoRun->Enabled());
        EXPECT_EQ(main_.btnAutoRun->Tag(), tag);
    }
    thread.ShowMachineStopped();
    EXPECT_TRUE(main_.btnAutoRun->Enabled());
    EXPECT_FALSE(main_.btnStopRun->Enabled());
    EXPECT_EQ(main_.labelMachineStatus->Caption(), "STOP");
    EXPECT_EQ(main_.labelMachineStatus->Font()->Color(), vcl::clRed);
    EXPECT_EQ(main_.labelMachineStatus->Alignment(), vcl::taCenter);

    // The STOP display left both run buttons enabled. In that state the RUN display disables auto
    // run and leaves cycle run as it is.
    thread.ShowMachineRunning();
    EXPECT_TRUE(main_.btnStopRun->Enabled());
    EXPECT_FALSE(main_.btnAutoRun->Enabled()) << "both run buttons were enabled";
    EXPECT_TRUE(main_.btnCycleRun->Enabled());
    EXPECT_EQ(main_.labelMachineStatus->Caption(), "RUN");
    EXPECT_EQ(main_.labelMachineStatus->Font()->Color(), vcl::clLime);
    EXPECT_EQ(main_.labelMachineStatus->Font()->Style(), vcl::fsBold | vcl::fsItalic);
}

TEST_F(RunButtons, ErrorResetOnlyWhileTheMachineStands)
{
    // The button starts disabled, so a pending error is imitated by enabling it. A reset that is
    // carried out disables it again, which is how the two presses are told apart.
    main_.btnResetError->setEnabled(true);
    main_.PCPLC->MachineStopped = false;
    main_.btnResetError->Click();
    EXPECT_TRUE(main_.btnResetError->Enabled());
    main_.PCPLC->MachineStopped = true;
    main_.btnResetError->Click();
    EXPECT_FALSE(main_.btnResetError->Enabled());
}

TEST_F(RunButtons, EndLotSendsItsClearingChoiceAndRunsTheMachineToClearItself)
{
    // One combination of the two clearing settings with the command and the prerun it must lead
    // to.
    struct Case {
        bool clearOption, automated;
        int answer;  // to the clear-feeding question; 0: not asked
        std::string command;
        bool prerun;
    };
    // The number is the two characters as one 16-bit word, the first in the high byte: "01" is 48
    // * 256 + 49 = 12337 and "00" is 12336. "01" goes with a prerun request, "00" without one. The
    // question is asked only with the option on and the automated mode off.
    const Case cases[] = {
        {false, false, 0, "MAILBOX LE 12337", true},           // "01"
        {true, false, vcl::IDYES, "MAILBOX LE 12336", false},  // "00"
        {true, false, vcl::IDNO, "MAILBOX LE 12337", true},
        {true, true, 0, "MAILBOX LE 12336", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + (c.answer ? " asked" : ""));
        TGlobalVariable& g = *main_.GlobalVar;
        g.LotEndClearFeedingOption = c.clearOption;
        g.AutomatedEndLotWithClearFeed = c.automated;
        g.LotEndTriggerSLEndLot = true;
        TThreadMain& thread = Thread();
        // The worker is kept across the cases, so a prerun asked for by the one before would
        // otherwise be taken for this one's.
        thread.CancelPrerun();
        if (c.automated) dialogs_.answer(vcl::mrYes);  // "Are you sure want to END LOT ?"
        if (c.answer) dialogs_.answer(c.answer);
        // Empties the command log, so the single entry expected below comes from this press.
        plc_.Execute("LOG CLEAR");
        // The previous End Lot left its own run waiting, as no exchange here sends it. Flag,
        // button and tag go back to rest so that this press has to request the run anew.
        main_.PCPLC->AutoRunRequest = false;
        main_.btnAutoRun->setEnabled(true);
        main_.btnAutoRun->setTag(0);

        main_.btnEndLot->Click();
        Scans(1);
        EXPECT_EQ(LogCount(c.command), 1u);
        // The automated mode asks its confirmation and a non-zero answer stands for the clearing
        // question; in these cases that makes 0, 1, 1 and 1 boxes.
        EXPECT_EQ(dialogs_.count(), size_t(c.automated) + (c.answer ? 1 : 0));
        EXPECT_EQ(thread.IsPrerunRequested(), c.prerun);
        EXPECT_TRUE(main_.PCPLC->AutoRunRequest);
        EXPECT_TRUE(main_.btnEndLot->Enabled());
        dialogs_.clear();
    }
}

// The soft PLC scans while the program pauses, as it does on the machine: the pause after the
// reset is what lets it take the reset's command before the end of the lot is sent.
class ScanningClock : public kvtest::PassingClock {
public:
    std::function<void()> OnSleep;
    void SleepUntil(rtl::MonoTime deadline) override
    {
        // The base's sleep comes first, so the hook runs at the end of each pause. Without a hook
        // the clock behaves as its base does.
        kvtest::PassingClock::SleepUntil(deadline);
        if (OnSleep) OnSleep();
    }
};

TEST_F(RunButtons, EndLotResetsAPendingErrorFirst)
{
    ScanningClock clock;
    // The scan inside the pause picks up the reset's command, and the scan after the click picks
    // up the end of the lot; each must be logged once.
    clock.OnSleep = [this] { Scans(1); };
    main_.PCPLC->MachineStopped = true;
    main_.btnResetError->setEnabled(true);
    main_.btnEndLot->Click();
    Scans(1);
    EXPECT_FALSE(main_.btnResetError->Enabled());
    EXPECT_EQ(LogCount("MAILBOX AC 0"), 1u);
    EXPECT_EQ(LogCount("MAILBOX LE 12337"), 1u);
    EXPECT_TRUE(main_.PCPLC->AutoRunRequest);
}

TEST_F(RunButtons, EndLotAnsweredNoInItsConfirmationChangesNothing)
{
    main_.GlobalVar->AutomatedEndLotWithClearFeed = true;
    dialogs_.answer(vcl::mrNo);
    main_.btnEndLot->Click();
    Scans(1);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Are you sure want to END LOT ?");
    // Summed, as neither clearing choice may be sent.
    EXPECT_EQ(LogCount("MAILBOX LE 12336") + LogCount("MAILBOX LE 12337"), 0u);
    EXPECT_TRUE(main_.btnEndLot->Enabled());
    ExpectNothingRequested();
}

TEST_F(RunButtons, EndLotRefusedByTheLotSendsNothing)
{
    tester_->OrvoNet1->AllowMachineToRun = false;
    main_.btnEndLot->Click();
    // Gives a command the chance to reach the log, so the count of zero means that none was sent.
    Scans(1);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Machine Action"});
    EXPECT_EQ(LogCount("MAILBOX LE 12337"), 0u);
    ExpectNothingRequested();
}

// End Lot answers a forced high-yield lot abort, so the start after it runs; the stepper
// reference ends the answer again.
TEST_F(RunButtons, AForcedLotAbortHoldsUntilEndLotAndComesBackAfterTheStepperReference)
{
    main_.PLCHYBDB->Activated = true;
    main_.PLCHYBDB->ForceAbortLot = true;
    main_.btnAutoRun->Click();
    EXPECT_EQ(errors_.LastPostedError, 2973);
    EXPECT_FALSE(main_.PCPLC->AutoRunRequest);

    // ForceAbortLot is still raised here. HybAbortLotEnded is what lets this run and later ones
    // past it, until a stepper reference clears the flag.
    main_.btnEndLot->Click();
    EXPECT_TRUE(main_.HybAbortLotEnded);
    EXPECT_TRUE(main_.PCPLC->AutoRunRequest);

    dialogs_.answer(vcl::IDOK);
    main_.btnStepperRef->Click();
    EXPECT_FALSE(main_.HybAbortLotEnded);
    EXPECT_FALSE(main_.ReelRemovalAbortLotEnded);
}

TEST_F(RunButtons, TheServoReferenceAsksFirstAndStartsTheQMDatalogHandshakeAgain)
{
    // Raised first, so that the confirmed reference can be seen clearing it and the cancelled one
    // leaving it.
    main_.PLCUserSettings->SetHandshakeBit(2, 0x80, true);
    dialogs_.answer(vcl::IDCANCEL);
    main_.btnServoRef->Click();
    Scans(1);
    EXPECT_EQ(dialogs_.last().text, "Are you sure want to do servo motor reference ?");
    EXPECT_EQ(dialogs_.last().caption, "Servo Motor");
    EXPECT_EQ(LogCount("REQUEST DBX2.4"), 0u);
    EXPECT_TRUE(main_.PLCUserSettings->GetHandshakeBit(2, 0x80));

    // A reference already pending in the worker must be withdrawn by the confirmed press, along
    // with the handshake bit.
    Thread().RequestQmReference();
    dialogs_.answer(vcl::IDOK);
    main_.btnServoRef->Click();
    Scans(1);
    // Counted over both presses: the cancelled one added nothing.
    EXPECT_EQ(LogCount("REQUEST DBX2.4"), 1u);
    EXPECT_TRUE(main_.btnServoRef->Enabled());
    EXPECT_FALSE(main_.PLCUserSettings->GetHandshakeBit(2, 0x80));
    EXPECT_FALSE(Thread().IsQmReferenceRequested());
}

TEST_F(RunButtons, TheStepperReferenceCancelledLeavesTheMachineAlone)
{
    tester_->BinSorter->SetAllFrozen(true);
    // Set by hand to show that a cancelled reference does not take back the operator's answer to a
    // forced abort.
    main_.HybAbortLotEnded = true;
    dialogs_.answer(vcl::IDCANCEL);
    main_.btnStepperRef->Click();
    Scans(1);
    EXPECT_EQ(dialogs_.last().caption, "Stepper Motor");
    EXPECT_EQ(LogCount("REQUEST DBX2.6"), 0u);
    EXPECT_TRUE(main_.HybAbortLotEnded);

    dialogs_.answer(vcl::IDOK);
    // A prerun waiting from an End Lot must not survive the reference, so one is requested just
    // before the press.
    Thread().RequestPrerun();
    main_.btnStepperRef->Click();
    Scans(1);
    EXPECT_EQ(LogCount("REQUEST DBX2.6"), 1u);
    EXPECT_FALSE(Thread().IsPrerunRequested());
    EXPECT_TRUE(main_.btnStepperRef->Enabled());
}

// The PLC link asks the main window whether a tape panel is red before any start.
TEST_F(RunButtons, TheLinkSeesTheRedTapePanels)
{
    // The constructor marked the test program as verified, so the panel's colour alone turns the
    // answer from yes to no.
    EXPECT_TRUE(main_.PCPLC->CheckManualModeAllowed());
    main_.pnlTape[5]->setColor(vcl::clRed);
    EXPECT_FALSE(main_.PCPLC->CheckManualModeAllowed());
    EXPECT_EQ(dialogs_.last().caption, "Manual Mode - Tape Scanner");
}

}  // namespace

// The machine data's partial reel removal with a forced lot abort holds the runs until End Lot
// answers it, as the forced high-yield abort does.
TEST_F(RunButtons, AForcedReelRemovalAbortHoldsTheRunsUntilEndLot)
{
    // The machine data is a single instance that outlives the fixture, so both switches are put
    // back at the end. Only EXPECTs stand in between, so a failed check does not skip that.
    CMachineData& md = *CMachineData::GetInstance();
    md.ActivatePartialReelRemovalFeature = true;
    md.ForceAbortLot = true;
    main_.btnAutoRun->Click();
    EXPECT_EQ(errors_.LastPostedError, 2984);
    EXPECT_FALSE(main_.PCPLC->AutoRunRequest);

    // Sets its own flag, separate from the high-yield one, although both are cleared by the
    // stepper reference.
    main_.btnEndLot->Click();
    EXPECT_TRUE(main_.ReelRemovalAbortLotEnded);
    EXPECT_TRUE(main_.PCPLC->AutoRunRequest);
    md.ForceAbortLot = false;
    md.ActivatePartialReelRemovalFeature = false;
}

// With the detape feature on, End Lot waits while a detaper still has its reel loaded.
TEST_F(RunButtons, EndLotWaitsForALoadedDetapeReelToBeAbortedByHand)
{
    TfrmDetape detape(nullptr);
    // Declared after detape and therefore ended before it, while the form that the global points
    // at still exists.
    kvtest::ScopedGlobal<TfrmDetape> made(frmDetape, &detape);
    // Switching on the first detaper is enough for the check to cover them: the loaded reel is on
    // number 2, and that is the one named in the refusal.
    detape.objDetape[0]->DetapeActivated = true;
    main_.PLCUserSettings->SetHandshakeBit(db52::DetaperReelLoaded(2), true);
    main_.btnEndLot->Click();
    Scans(1);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Detape2 must manual abort first before proceed to end lot !!");
    EXPECT_EQ(dialogs_.last().caption, "Detape2 Abort");
    EXPECT_EQ(LogCount("MAILBOX LE 12337"), 0u);
    ExpectNothingRequested();

    dialogs_.clear();
    // Only the loaded bit changes between the two presses, so it alone decides whether the end of
    // the lot is sent.
    main_.PLCUserSettings->SetHandshakeBit(db52::DetaperReelLoaded(2), false);
    main_.btnEndLot->Click();
    Scans(1);
    EXPECT_EQ(LogCount("MAILBOX LE 12337"), 1u);
}

// The tester window's log writers, its tester links and the Aemulus acknowledgement wait.
#include "links/tester/StatusIndication.h"
#include "links/tester/Tester.h"

#include "model/HandlerBin.h"
#include "plc/PLCManager.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "ui/main/ErrorMsg.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Drives the tester form's log and its acknowledgement wait without a port or real time: bytes go
// straight into ReceiveBytes, ticks are called by hand, and the clock moves only when a test
// advances it. That makes whole log lines comparable, stamp included. New lines go in at index 0,
// so Strings(0) is the newest. The status and error windows are reached through globals, which the
// fixture sets before it builds the form.
const std::string E = "\x1b";
// Built by count, because a "\0" literal would convert to an empty string and the frames would
// lose their closing byte.
const std::string Z(1, '\0');

class TesterLogTest : public SoftPlcFixture {
protected:
    TesterLogTest()
    {
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
        status_ = std::make_unique<TfrmStatusIndication>(nullptr);
        frmStatusIndication = status_.get();
        errors_ = std::make_unique<TfrmErrorMsg>(nullptr);
        frmErrorMsg = errors_.get();
        form_ = std::make_unique<TfrmTester>(nullptr);
    }
    ~TesterLogTest() override
    {
        // The form goes first, while the windows its handlers write to still exist and the globals
        // still point to them. The windows themselves are deleted later, as members.
        form_.reset();
        frmErrorMsg = nullptr;
        frmStatusIndication = nullptr;
        CPLCManager::DestroyInstance();
    }
    vcl::TStrings& Log() { return *form_->txtRETester->Lines(); }
    void Fill(int lines)
    {
        // The lines go in without a stamp and without a cut, so after Fill(80) the log holds 80
        // lines with "old 79" on top.
        for (int i = 0; i < lines; ++i) form_->InsertLogLine("old " + std::to_string(i));
    }

    // The whole part counts days and the fraction is the part of the day, so .5 is noon. Declared
    // ahead of the forms, the fake clock outlives them.
    rtl::ScopedFakeClock clock{46023.5};  // 01/01/2026 12:00:00
    std::unique_ptr<TfrmStatusIndication> status_;
    std::unique_ptr<TfrmErrorMsg> errors_;
    std::unique_ptr<TfrmTester> form_;
};

TEST_F(TesterLogTest, HoldsSixTesterLinksNumbered1To6)
{
    TMC300B* testers[] = {form_->Tester1, form_->Tester2, form_->Tester3,
                          form_->Tester4, form_->Tester5, form_->Tester6};
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(testers[i], nullptr);
        // Station numbers start at 1, the array index at 0.
        EXPECT_EQ(testers[i]->StationID, i + 1);
        EXPECT_EQ(testers[i]->Name(), "Tester" + std::to_string(i + 1));
        EXPECT_FALSE(testers[i]->Connected());
    }
    // 99 is the state before any wait; starting a wait moves it to 2 and an OK answer to 0.
    EXPECT_EQ(form_->AcknowledgeState, 99);
    EXPECT_FALSE(form_->AcknowledgeTimer->Enabled());
    EXPECT_EQ(form_->AcknowledgeTimer->Interval(), 1000u);
}

TEST_F(TesterLogTest, EachWriterFollowsItsOwnSwitch)
{
    using Writer = void (TfrmTester::*)(const AnsiString&, const AnsiString&);
    struct Row {
        const char* name;
        Writer writer;
        bool diagnostics, rs232, tcpip, datalog;
        bool written;
    };
    // The plain log writer looks at diagnostics mode alone, the result writer accepts either the
    // RS232 or the TCPIP box, and the others follow their own box. The rows that expect no line
    // have other switches on, so a writer that reads the wrong one fails its row.
    const Row rows[] = {
        {"log, all boxes but no diagnostics mode", &TfrmTester::AddLogLine, false, true, true, true,
         false},
        {"log in diagnostics mode", &TfrmTester::AddLogLine, true, false, false, false, true},
        {"result, RS232 box only", &TfrmTester::AddResultDiagnosticLine, false, true, false, false,
         true},
        {"result, TCPIP box only", &TfrmTester::AddResultDiagnosticLine, false, false, true, false,
         true},
        {"result, datalog box only", &TfrmTester::AddResultDiagnosticLine, true, false, false, true,
         false},
        {"TCPIP, RS232 box", &TfrmTester::AddTCPIPDiagnosticLine, true, true, false, true, false},
        {"TCPIP, its box", &TfrmTester::AddTCPIPDiagnosticLine, false, false, true, false, true},
        {"datalog, its box", &TfrmTester::AddDatalogDiagnosticLine, false, false, false, true,
         true},
        {"datalog, other boxes", &TfrmTester::AddDatalogDiagnosticLine, true, true, true, false,
         false},
        {"RS232, its box", &TfrmTester::AddRS232DiagnosticLine, false, true, false, false, true},
        {"RS232, other boxes", &TfrmTester::AddRS232DiagnosticLine, true, false, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Emptied for each row, so the count of 1 or 0 belongs to this row's call alone.
        form_->txtRETester->Clear();
        form_->DiagnosticsMode = r.diagnostics;
        form_->cbTesterRS232ResultDiagnostic->setChecked(r.rs232);
        form_->cbTesterTCPIPResultDiagnostic->setChecked(r.tcpip);
        form_->cbQMDatalogDiagnostic->setChecked(r.datalog);
        (form_.get()->*r.writer)("Tester1", "Bin 3: Good");
        if (r.written) {
            ASSERT_EQ(Log().Count(), 1);
            EXPECT_EQ(Log().Strings(0), "12:00:00: Tester1 | Bin 3: Good");
        } else {
            EXPECT_EQ(Log().Count(), 0);
        }
    }
}

TEST_F(TesterLogTest, AWriterKeepsTheLogAt51Lines)
{
    form_->cbTesterRS232ResultDiagnostic->setChecked(true);
    Fill(80);
    form_->AddRS232DiagnosticLine("src", "new");
    // 80 old lines and the new one make 81, and the cut drops the 30 oldest. What stays is the new
    // line and the 50 from "old 79" down to "old 30".
    ASSERT_EQ(Log().Count(), 51);
    EXPECT_EQ(Log().Strings(0), "12:00:00: src | new");
    EXPECT_EQ(Log().Strings(1), "old 79");
    EXPECT_EQ(Log().Strings(50), "old 30");

    form_->cbTesterRS232ResultDiagnostic->setChecked(false);
    form_->AddRS232DiagnosticLine("src", "gated");
    EXPECT_EQ(Log().Count(), 51);
}

TEST_F(TesterLogTest, HandOverLinesAreAlwaysWritten)
{
    Fill(60);
    // No box is ticked and diagnostics mode is not switched on, yet the line is written. The stamp
    // comes from the caller as part of the source text. 60 lines and this one make 61, cut to 51.
    form_->AddHandOverLogLine("12:00:00: Tester2", "Result time out after 30 ms", false);
    ASSERT_EQ(Log().Count(), 51);
    EXPECT_EQ(Log().Strings(0), "12:00:00: Tester2 | Result time out after 30 ms");
}

TEST_F(TesterLogTest, AWriterCalledFromAnotherThreadWritesOnTheGuiThread)
{
    form_->DiagnosticsMode = true;
    std::thread worker([&] { form_->AddLogLine("HandOver", "from the thread"); });
    // The wait comes before the join: the line is written on this thread, and joining first could
    // block it while the worker waits for it.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Log().Count() == 1; }));
    worker.join();
    EXPECT_EQ(Log().Strings(0), "12:00:00: HandOver | from the thread");
}

// ---------------------------------------------------------------------------------------------
// The acknowledgement wait; the timer's ticks are driven one by one.

class AcknowledgeTest : public TesterLogTest {
protected:
    void Begin(int timeoutMs)
    {
        form_->BeginTesterAcknowledgeWait(timeoutMs, "Tester1 - Aemulus RS232 Communication ",
                                          "Sending lot information to tester 1, wait for tester "
                                          "acknowledgement...");
        form_->StartAcknowledgeTimer();
    }
    // Calls the timer's handler directly, so one call stands for one interval of 1000 ms and no
    // test has to wait for it.
    void Tick() { form_->AcknowledgeTimerTick(form_->AcknowledgeTimer); }
    AnsiString Message() { return status_->lblMessage->Caption(); }
    const AnsiString kTimeout =
        "Tranmission timeout ! Please ensure tester side is ready before start new lot again !";
};

TEST_F(AcknowledgeTest, BeginningLogsTheMessageAndHidesTheButtons)
{
    // Shown first, so that finding it hidden afterwards is the work of the wait and not its
    // starting state.
    status_->btnCancel->setVisible(true);
    Begin(5000);
    EXPECT_EQ(status_->Caption(), "Tester1 - Aemulus RS232 Communication ");
    EXPECT_FALSE(status_->btnCancel->Visible());
    EXPECT_EQ(form_->AcknowledgeState, 2);
    EXPECT_TRUE(form_->AcknowledgeTimer->Enabled());
    EXPECT_EQ(Log().Strings(0),
              "01/01/2026 12:00:00 @# : Sending lot information to tester 1, "
              "wait for tester acknowledgement...");
}

TEST_F(AcknowledgeTest, NoAnswerEndsAtTheFifthTickOfFiveSeconds)
{
    Begin(5000);
    // 5000 ms at 1000 ms a tick allows five ticks. Four leave the timer running and the button
    // hidden; the fifth stops the timer, shows the time-out text and brings the button back.
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_TRUE(form_->AcknowledgeTimer->Enabled());
    EXPECT_FALSE(status_->btnCancel->Visible());
    Tick();
    EXPECT_FALSE(form_->AcknowledgeTimer->Enabled());
    EXPECT_EQ(Message(), kTimeout);
    EXPECT_TRUE(status_->btnCancel->Visible());
}

TEST_F(AcknowledgeTest, ZeroTimeOutEndsAtTheFirstTick)
{
    // A time-out of 0 does not wait without end: the first tick already finds the time used up.
    Begin(0);
    Tick();
    EXPECT_EQ(Message(), kTimeout);
    EXPECT_TRUE(status_->btnCancel->Visible());
}

TEST_F(AcknowledgeTest, AnAcknowledgementClosesTheWindowAtTheNextTick)
{
    Begin(5000);
    Tick();
    Tick();
    form_->Tester1->TesterType = 4;
    // The answer is handled inside this call, so the state is 0 at once, but the window closes
    // only when the next tick sees it. Two of the five ticks are used, so the time-out plays no
    // part.
    form_->Tester1->ReceiveBytes(E + "#01;1" + Z);
    EXPECT_EQ(form_->AcknowledgeState, 0);
    EXPECT_EQ(Log().Strings(0), "01/01/2026 12:00:00 @# : Tester1 Response | OK (0)");
    Tick();
    EXPECT_FALSE(form_->AcknowledgeTimer->Enabled());
    EXPECT_EQ(status_->ModalResult(), vcl::mrOk);
}

TEST_F(AcknowledgeTest, AWrongSiteShowsTheReportedStation)
{
    Begin(5000);
    form_->Tester2->TesterType = 4;
    // Tester 2 reports site 3, which is logged as code -4, and the reported number is added to the
    // message. Text and log change at once; the button waits for the next tick.
    form_->Tester2->ReceiveBytes(E + "SSITE;3" + Z);
    EXPECT_EQ(Message(),
              "Tester 2, Response: Aemulus tester site ID MisMatch !, Wrong StationID "
              "Detected: 3");
    EXPECT_EQ(Log().Strings(0),
              "01/01/2026 12:00:00 @# : Tester2 Response | Aemulus tester site "
              "ID MisMatch ! (-4)");
    EXPECT_FALSE(status_->btnCancel->Visible());
    Tick();
    EXPECT_TRUE(status_->btnCancel->Visible());

    // With no detail given, the part about the detected station is left out; the tester number
    // comes from the first argument.
    form_->ShowAemulusResponse(2, mcAemulusSiteMismatch, "");
    EXPECT_EQ(Message(), "Tester 2, Response: Aemulus tester site ID MisMatch !");
}

TEST_F(AcknowledgeTest, TheSameResponseInTheSameSecondIsLoggedOnce)
{
    form_->Tester3->TesterType = 4;
    // Both frames carry the same stamp and text, so the second is dropped as a repeat. After the
    // clock moves on by a second the stamp differs, and the same answer is logged again.
    form_->Tester3->ReceiveBytes(E + "I01" + Z + E + "I01" + Z);
    EXPECT_EQ(Log().Count(), 1);
    clock.Advance(std::chrono::seconds(1));
    form_->Tester3->ReceiveBytes(E + "I01" + Z);
    EXPECT_EQ(Log().Count(), 2);
    EXPECT_EQ(Log().Strings(0),
              "01/01/2026 12:00:01 @# : Tester3 Response | Aemulus tester fail "
              "to load test recipe ! (-3)");
}

TEST_F(AcknowledgeTest, Tester1AlarmsPostTheirErrors)
{
    vcl::ScriptedDialogs dialogs;  // no error catalogue in this home: each posting says so
    form_->Tester2->ReceiveBytes(E + "Y" + Z);
    EXPECT_EQ(errors_->LastPostedError, 0);  // no handler on tester 2
    form_->Tester1->ReceiveBytes(E + "Y" + Z);
    EXPECT_EQ(errors_->LastPostedError, 2974);
    form_->Tester1->TesterType = 4;
    form_->Tester1->ReceiveBytes(E + "C1" + Z);
    EXPECT_EQ(errors_->LastPostedError, 2975);
    // One box for each of tester 1's two alarms; the frame on tester 2 added none.
    EXPECT_EQ(dialogs.count(), 2u);
}

}  // namespace

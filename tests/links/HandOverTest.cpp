// The result hand-over engine against the soft PLC in this process: the test steps the engine's
// passes and the soft PLC's scans in turn, so every handshake is judged pass by pass.
#include "links/tester/HandOver.h"

#include "core/HandoverHold.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/Threads.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "tests/links/HandOverSupport.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LockRecorder.h"
#include "links/vision/Vision.h"
#include "platform/serial/ComDevice.h"
#include "sim/vision/VisionSim.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Job = HandOverJob;

struct Line {
    HandOverLine kind;
    std::string source, text;
    bool operator==(const Line&) const = default;
};

// The peers the engine meets. The TCP tester links do not exist yet: links 1 to 4 here keep the
// flags a link keeps and answer a SETVAR as a tester would when `ackSetVar` is on, and record
// what the engine sent them.
class TestPeers : public IHandOverPeers {
public:
    void ReportLine(HandOverLine kind, const AnsiString& source, const AnsiString& text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({kind, source, text});
    }
    std::vector<Line> Lines() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool Has(const Line& line) const
    {
        for (const Line& l : Lines())
            if (l == line) return true;
        return false;
    }

    bool MachineStopped() override { return machineStopped; }
    bool StationActivated(int station) override { return station == activeStation; }

    struct Link {
        std::atomic<bool> connectTester{false}, connected{false}, sent{false}, acked{false};
        int position = 0;
        std::array<int, 8> results{};
    };
    bool TCPConnectTester(int l) override { return link[l].connectTester; }
    bool TCPConnected(int l) override { return link[l].connected; }
    bool TCPSETVARSent(int l) override { return link[l].sent; }
    bool TCPSETVARAcknowledged(int l) override { return link[l].acked; }
    void SetTCPSETVARSent(int l, bool on) override { link[l].sent = on; }
    void SetTCPSETVARAcknowledged(int l, bool on) override { link[l].acked = on; }
    int TCPPositionTester(int l) override { return link[l].position; }
    int SETVARType() override { return setVarType; }
    int FCBinNo() override { return 9; }
    void TCPShiftResults(int) override { ++shifts; }
    int TCPGetResultBin(int l, int slot) override { return link[l].results[size_t(slot)]; }
    void TCPSendFTBin(int l, int bin) override { Sent(l, "FTBin", bin); }
    void TCPSendSplitTestBin(int l, int bin) override { Sent(l, "SplitTestBin", bin); }
    void TCPSendDataRequest(int l) override { dataRequests.push_back(l); }

    bool UnitIDActivated() override { return unitIdActivated; }
    bool UnitIDVisionBarcodeInspection() override { return barcodeInspection; }
    void UnitIDShift() override
    {
        if (onUnitIDShift) onUnitIDShift();
    }
    AnsiString UnitIDAtTestPosition() override { return unitId; }
    bool UnitIDSend(const AnsiString& id) override
    {
        unitIdsSent.push_back(id);
        return true;
    }

    void AddTestBinRecord(int station, uint32_t unitIdValue, int testBin) override
    {
        testBinRecords.push_back({station, unitIdValue, testBin});
    }
    bool WriteFullBinMap() override
    {
        ++mapWrites;
        return true;
    }

    bool TapeReportAcknowledged(int tape) override { return tapeAcked[size_t(tape)]; }
    void SetTapeReportAcknowledged(int tape) override { tapeAcked[size_t(tape)] = true; }
    bool EndLotConfirmed() override { return endLotConfirmed; }
    void ClearEndLotConfirmed() override { endLotConfirmed = false; }
    bool QMReelOption() override { return qmReelOption; }
    bool TapeStationActivated(int tape) override
    {
        return tape >= 1 && tape <= 6 && stationActive[size_t(tape - 1)];
    }
    void SendTapeReelReport(int tape) override { reelReports.push_back(tape); }
    void SendDetapeTapeReelReport(int tape) override { detapeReelReports.push_back(tape); }
    void ProcessDetapeInfo(int detaper, int runningId, int splice, int quantity, int tape,
                           int abortStatus) override
    {
        detapeRecords.push_back({detaper, runningId, splice, quantity, tape, abortStatus});
    }
    void CheckTapeReelEnd(int tape) override { reelChecks.push_back(tape); }
    // A QM host that answers each record at once (type 0: the first record of each pair).
    bool QMConnectServer() override { return qmServer; }
    int QMDatalogType() override { return qmServer ? 0 : -1; }
    void QMSendDatalog(int link) override
    {
        qmRecords.push_back(link);
        qmReplyPending = true;
    }
    bool QMAckReceived() override { return qmServer && qmReplyPending; }
    bool QMReplyPending() override { return qmReplyPending; }
    void SetQMReplyPending(bool on) override { qmReplyPending = on; }
    bool DetapeAbortAcknowledged(int detaper) override { return detapeAbortAcked[size_t(detaper)]; }
    void SetDetapeAbortAcknowledged(int detaper) override
    {
        detapeAbortAcked[size_t(detaper)] = true;
    }

    std::array<Link, 5> link;
    int setVarType = 0;
    std::atomic<int> shifts{0};
    bool ackSetVar = false;
    std::vector<std::tuple<int, std::string, int>> setVars;
    std::vector<int> dataRequests;
    std::atomic<bool> machineStopped{true};
    int activeStation = 0;
    bool unitIdActivated = false;
    bool barcodeInspection = false;
    std::function<void()> onUnitIDShift;  // on the GUI thread, as handed
    AnsiString unitId;
    std::vector<AnsiString> unitIdsSent;
    std::vector<std::tuple<int, uint32_t, int>> testBinRecords;
    int mapWrites = 0;
    std::array<bool, 7> tapeAcked{true, true, true, true, true, true, true};
    bool endLotConfirmed = false;
    bool qmReelOption = false;
    std::array<bool, 6> stationActive{true, true, true, true, true, true};
    std::vector<int> reelReports, detapeReelReports, reelChecks;
    std::vector<std::array<int, 6>> detapeRecords;
    std::atomic<bool> qmReplyPending{false};
    std::atomic<bool> qmServer{false};
    std::vector<int> qmRecords;
    std::array<bool, 4> detapeAbortAcked{true, true, true, true};

private:
    void Sent(int l, const char* what, int bin)
    {
        setVars.emplace_back(l, what, bin);
        if (ackSetVar) link[l].acked = true;
    }
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

class HandOverTest : public SoftPlcFixture {
protected:
    HandOverTest()
    {
        kvtest::ActivateHandOverBlocks();
        Scans();
        db52_ = std::make_unique<CPLCUserSettings>();
        db53_ = std::make_unique<CPLCReadDB53>();
        engine_ = std::make_unique<tManageXmtTestResultWtPLC>(true, db52_.get(), db53_.get(),
                                                              nullptr, &peers_);
        HandoverHold = false;
    }

    // Engine pass, then soft-PLC scan.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            engine_->Pass();
            plc_.Scan();
        }
    }
    // Steps until the job is inactive; the passes it took.
    int StepUntilIdle(Job job, int limit = 12000)
    {
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (!engine_->IsJobActive(job)) return n;
        }
        ADD_FAILURE() << "job " << int(job) << " still active after " << limit << " passes";
        return limit;
    }
    bool Bit(const std::string& address) { return Get(address) != 0; }
    // Testers 2 and 4 on TCP, their SETVAR bins (FT) 17 and 23.
    void ConnectTwoTcpTestersWithBins()
    {
        for (int l : {2, 4}) {
            peers_.link[size_t(l)].connectTester = true;
            peers_.link[size_t(l)].connected = true;
        }
        peers_.link[2].position = 1;
        peers_.link[1].results[1] = 17;
        peers_.link[4].position = 2;
        peers_.link[3].results[2] = 23;
    }

    // The soft PLC's scans and the hand-over, each on a thread of its own, while it lives.
    class Running {
    public:
        explicit Running(HandOverTest& test)
            : test_(test), scans_([this] { test_.plc_.Run(stop_); })
        {
            test_.engine_->Resume();
        }
        ~Running()
        {
            test_.engine_->Terminate();
            stop_ = true;
            scans_.join();
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        HandOverTest& test_;
        std::atomic<bool> stop_{false};
        std::thread scans_;
    };

    TestPeers peers_;
    std::unique_ptr<CPLCUserSettings> db52_;
    std::unique_ptr<CPLCReadDB53> db53_;
    std::unique_ptr<tManageXmtTestResultWtPLC> engine_;
};

TEST_F(HandOverTest, TheHoldKeepsEveryPassIdleAndArmedJobsUntouched)
{
    HandoverHold = true;
    ASSERT_TRUE(engine_->StartTestResultTransfer1(7, 1));
    Sim("SIGNAL INDEX");
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(engine_->Pass());
        plc_.Scan();
    }
    EXPECT_EQ(engine_->JobStep(Job::TestResultTransfer1), 1);
    EXPECT_EQ(engine_->PassCount(Job::TestResultTransfer1), 0);
    EXPECT_FALSE(engine_->IsJobActive(Job::IndexSignal)) << "not even auto-armed";
    EXPECT_EQ(Get("DB52.DBW110"), 0);
    EXPECT_FALSE(Bit("DB52.DBX151.6"));
    HandoverHold = false;
    StepUntilIdle(Job::TestResultTransfer1);
    EXPECT_EQ(plc_.HandOverResults().size(), 1u);
}

TEST_F(HandOverTest, EachResultChannelHandsItsBinOverAndReportsThePasses)
{
    const struct {
        int channel;
        const char *label, *binWord, *typeWord, *strobe;
    } channels[] = {
        {1, "Tester1", "DB52.DBW110", "DB52.DBW124", "DB52.DBX150.2"},
        {2, "Tester2", "DB52.DBW112", "DB52.DBW126", "DB52.DBX150.3"},
        {3, "Tester4", "DB52.DBW114", "DB52.DBW128", "DB52.DBX150.4"},
        {4, "Tester5", "DB52.DBW116", "DB52.DBW130", "DB52.DBX150.5"},
    };
    for (const auto& c : channels) {
        SCOPED_TRACE(c.label);
        const int bin = 40 + c.channel;
        bool armed = false;
        switch (c.channel) {
            case 1:
                armed = engine_->StartTestResultTransfer1(bin, 2);
                break;
            case 2:
                armed = engine_->StartTestResultTransfer2(bin, 2);
                break;
            case 3:
                armed = engine_->StartTestResultTransfer3(bin, 2);
                break;
            default:
                armed = engine_->StartTestResultTransfer4(bin, 2);
                break;
        }
        ASSERT_TRUE(armed);
        const Job job = Job(int(Job::TestResultTransfer1) + c.channel - 1);
        EXPECT_EQ(StepUntilIdle(job), 6);
        ASSERT_FALSE(plc_.HandOverResults().empty());
        const auto taken = plc_.HandOverResults().back();
        EXPECT_EQ(taken.channel, c.channel);
        EXPECT_EQ(taken.bin, bin);
        EXPECT_EQ(taken.binType, 2);
        EXPECT_EQ(Get(c.binWord), 0) << "the bin word goes back to 0";
        EXPECT_EQ(Get(c.typeWord), 2) << "the bin type word keeps its value";
        EXPECT_FALSE(Bit(c.strobe));
        EXPECT_TRUE(peers_.Has(
            {HandOverLine::ResultDiagnostic, c.label,
             "Successfully transfer result(" + std::to_string(bin) + ") to PLC (5 ms)."}));
    }
}

TEST_F(HandOverTest, AResultTheSoftPlcNeverTakesFailsAfterThirtyPasses)
{
    Sim("ANSWER RESULT NEVER");
    ASSERT_TRUE(engine_->StartTestResultTransfer2(12, 0));
    EXPECT_EQ(StepUntilIdle(Job::TestResultTransfer2), 31);
    EXPECT_TRUE(peers_.Has({HandOverLine::Status, "Tester2",
                            "Fail to exchange test result with PLC at sequence (3 30 ms)."}));
    EXPECT_FALSE(Bit("DB52.DBX150.3"));
    EXPECT_EQ(Get("DB52.DBW112"), 12) << "the bin word keeps its value";
    EXPECT_TRUE(plc_.HandOverResults().empty());
}

TEST_F(HandOverTest, AnAcknowledgeStillSetHoldsTheResultInItsFirstStep)
{
    Sim("ANSWER RESULT NEVER");
    Set("DB53.DBX0.0", 1);
    ASSERT_TRUE(engine_->StartTestResultTransfer1(3, 0));
    StepUntilIdle(Job::TestResultTransfer1);
    EXPECT_TRUE(peers_.Has({HandOverLine::Status, "Tester1",
                            "Fail to exchange test result with PLC at sequence (1 30 ms)."}));
    EXPECT_EQ(Get("DB52.DBW110"), 0) << "not handed over";
}

// Until the soft PLC has taken a channel's result the unit is still at the tester, so a second
// result is the frame repeated: refused. After the take (the exchange still waiting for the
// acknowledge to drop) it is the next unit's: held, one deep, and handed over in turn.
TEST_F(HandOverTest, AResultIsRefusedUntilThePlcTakesTheOneBeforeThenHeldOneDeep)
{
    ASSERT_TRUE(engine_->StartTestResultTransfer1(5, 1));
    EXPECT_FALSE(engine_->StartTestResultTransfer1(5, 1)) << "the same frame again";
    Step(2);
    EXPECT_FALSE(engine_->StartTestResultTransfer1(5, 1)) << "still not taken";
    EXPECT_TRUE(engine_->StartTestResultTransfer2(8, 0)) << "another channel is free";
    for (int i = 0; i < 40 && engine_->JobStep(Job::TestResultTransfer1) < 4; ++i) Step();
    ASSERT_EQ(engine_->JobStep(Job::TestResultTransfer1), 4);
    ASSERT_TRUE(engine_->IsJobActive(Job::TestResultTransfer1));
    ASSERT_TRUE(engine_->StartTestResultTransfer1(7, 2));
    EXPECT_TRUE(engine_->HasHeldResult(1));
    EXPECT_FALSE(engine_->StartTestResultTransfer1(9, 0)) << "one held result at most";
    for (int i = 0;
         i < 200 && (engine_->HasHeldResult(1) || engine_->IsJobActive(Job::TestResultTransfer1));
         ++i)
        Step();
    Step(40);
    std::vector<std::pair<int, int>> taken;
    for (const auto& r : plc_.HandOverResults())
        if (r.channel == 1) taken.emplace_back(r.bin, r.binType);
    EXPECT_EQ(taken, (std::vector<std::pair<int, int>>{{5, 1}, {7, 2}}));
    EXPECT_FALSE(engine_->HasHeldResult(1));
}

// A result the soft PLC never took ends its exchange at the time-out; the channel is free again.
TEST_F(HandOverTest, AChannelWhoseResultTimedOutTakesTheNextResult)
{
    Sim("ANSWER RESULT NEVER");
    ASSERT_TRUE(engine_->StartTestResultTransfer3(1, 0));
    EXPECT_FALSE(engine_->StartTestResultTransfer3(2, 0));
    StepUntilIdle(Job::TestResultTransfer3);
    EXPECT_FALSE(engine_->HasHeldResult(3));
    Sim("ANSWER RESULT NOW");
    ASSERT_TRUE(engine_->StartTestResultTransfer3(3, 0));
    StepUntilIdle(Job::TestResultTransfer3);
    const auto taken = plc_.HandOverResults();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].bin, 3);
}

TEST_F(HandOverTest, AnIndexWithoutTcpTestersIsAnsweredAndDropped)
{
    Sim("SIGNAL INDEX");
    Step();
    EXPECT_TRUE(Bit("DB52.DBX151.6"));
    StepUntilIdle(Job::IndexSignal);
    EXPECT_EQ(LogCount("ANSWERED INDEX"), 1u);
    EXPECT_FALSE(Bit("DB53.DBX1.7"));
    Step();
    EXPECT_FALSE(Bit("DB52.DBX151.6"));
    const auto lines = peers_.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().kind, HandOverLine::TCPIPDiagnostic);
    EXPECT_EQ(lines.back().source, "Index Signal");
    EXPECT_EQ(lines.back().text, "Successfully received index signal (3 ms).");
    EXPECT_TRUE(engine_->IsJobActive(Job::IndexSignal)) << "armed again for the next index";
}

TEST_F(HandOverTest, ARequestThatNeverComesReArmsItsJobQuietly)
{
    engine_->SwitchIOEOT = true;
    Step(2500);
    EXPECT_TRUE(peers_.Lines().empty());
    for (Job j : {Job::IndexSignal, Job::Tester1EOT, Job::EOVSignal, Job::SOTSignal}) {
        EXPECT_TRUE(engine_->IsJobActive(j)) << int(j);
        EXPECT_FALSE(engine_->IsStoppedAfterFailure(j)) << int(j);
        EXPECT_LT(engine_->PassCount(j), 1000) << int(j);
    }
}

TEST_F(HandOverTest, AnIndexWaitsForTheSetVarAcknowledgementsOfTheTcpTesters)
{
    ConnectTwoTcpTestersWithBins();
    Sim("SIGNAL INDEX");
    Step(5);
    using SV = std::tuple<int, std::string, int>;
    EXPECT_EQ(peers_.setVars, (std::vector<SV>{{2, "FTBin", 17}, {4, "FTBin", 23}}));
    EXPECT_TRUE(Bit("DB52.DBX151.6")) << "still waiting for the acknowledgements";
    EXPECT_EQ(engine_->JobStep(Job::IndexSignal), 2);
    peers_.link[2].acked = true;
    peers_.link[4].acked = true;
    StepUntilIdle(Job::IndexSignal);
    for (int l = 1; l <= 4; ++l) {
        EXPECT_FALSE(peers_.link[size_t(l)].sent) << l;
        EXPECT_FALSE(peers_.link[size_t(l)].acked) << l;
    }
    EXPECT_EQ(peers_.Lines().back().text.rfind("Successfully received index signal (", 0), 0u);
}

TEST_F(HandOverTest, AnUnansweredSetVarFailsTheIndexUntilTheStepperReference)
{
    for (int l : {2, 4}) {
        peers_.link[size_t(l)].connectTester = true;
        peers_.link[size_t(l)].connected = true;
    }
    Sim("SIGNAL INDEX");
    StepUntilIdle(Job::IndexSignal);
    EXPECT_TRUE(peers_.Has({HandOverLine::Status, "Index Signal",
                            "Fail to exchange index signal with PLC at sequence (2 800 ms)."}));
    EXPECT_TRUE(peers_.Has({HandOverLine::TcpIpError, "Tester2",
                            "Fail to receive ACK from Tester2 at sequence (!2 800 ms)."}));
    EXPECT_TRUE(peers_.Has({HandOverLine::TcpIpError, "Tester5",
                            "Fail to receive ACK signal from Tester5 at sequence (!2 800 ms)."}));
    EXPECT_TRUE(engine_->IsStoppedAfterFailure(Job::IndexSignal));
    Step(5);
    EXPECT_FALSE(engine_->IsJobActive(Job::IndexSignal));
    EXPECT_TRUE(Bit("DB52.DBX151.6")) << "left set until the stepper reference";

    peers_.ackSetVar = true;
    engine_->ResetHandshakes();
    Step();
    Sim("SIGNAL INDEX");
    StepUntilIdle(Job::IndexSignal);
    EXPECT_EQ(LogCount("ANSWERED INDEX"), 2u);
    EXPECT_FALSE(engine_->IsStoppedAfterFailure(Job::IndexSignal));
}

TEST_F(HandOverTest, EndOfTestIsAnsweredAndAsksTheSitesTcpTesterForData)
{
    engine_->SwitchIOEOT = true;
    for (int l = 1; l <= 4; ++l) peers_.link[size_t(l)].connectTester = true;
    const struct {
        int site;
        Job job;
        const char* answer;
        std::vector<int> requests;
    } sites[] = {
        {1, Job::Tester1EOT, "DB52.DBX152.1", {1}},
        {4, Job::Tester4EOT, "DB52.DBX152.3", {3}},
        {3, Job::Tester3EOT, "DB52.DBX152.5", {}},
        {6, Job::Tester6EOT, "DB52.DBX152.6", {}},
    };
    for (const auto& s : sites) {
        SCOPED_TRACE(s.site);
        peers_.dataRequests.clear();
        Sim("SIGNAL EOT " + std::to_string(s.site));
        Step();
        EXPECT_TRUE(Bit(s.answer));
        StepUntilIdle(s.job);
        EXPECT_FALSE(Bit(s.answer));
        EXPECT_EQ(peers_.dataRequests, s.requests);
        const std::string label = "Tester" + std::to_string(s.site);
        EXPECT_TRUE(peers_.Has({HandOverLine::TCPIPDiagnostic, label,
                                "Successfully received " + label + " EOT signal (2 ms)."}));
    }
}

TEST_F(HandOverTest, EndOfVisionWaitsForTheTopVisionsUnitID)
{
    Sim("SIGNAL EOV");
    Step(10);
    EXPECT_EQ(engine_->JobStep(Job::EOVSignal), 2);
    EXPECT_TRUE(Bit("DB53.DBX5.4"));
    engine_->TakeTopVisionUnitID("U1", [](const AnsiString&) {});
    EXPECT_TRUE(
        peers_.Has({HandOverLine::RS232Diagnostic, "TopVision",
                    "Successfully received UnitID info from Vision RS232 communication !"}));
    StepUntilIdle(Job::EOVSignal);
    EXPECT_EQ(LogCount("ANSWERED EOV"), 1u);
    Step();
    EXPECT_FALSE(Bit("DB52.DBX156.0"));
    EXPECT_TRUE(peers_.Has({HandOverLine::RS232Diagnostic, "TopVision",
                            "Successfully received EOV signal from PLC (12 ms)."}));
}

TEST_F(HandOverTest, EndOfVisionWithoutAUnitIDStopsTheMachineAfterItsTimeOut)
{
    Sim("SIGNAL EOV");
    StepUntilIdle(Job::EOVSignal);
    EXPECT_TRUE(peers_.Has(
        {HandOverLine::StatusAndStop, "TopVision",
         " Fail to exchange EOV signal with PLC (2. Kavron not ready or not receive Vision RS232 "
         "result, please perform stepper reference and check for Vision RS232 connection status "
         "!), Timeout: 2000ms"}));
    EXPECT_TRUE(engine_->IsStoppedAfterFailure(Job::EOVSignal));
}

TEST_F(HandOverTest, StartOfTestAnswersAtOnceOrAfterSendingTheUnitID)
{
    Sim("SIGNAL SOT");
    Step();
    EXPECT_TRUE(Bit("DB52.DBX156.3")) << "no unit-ID tester: answered at once";
    StepUntilIdle(Job::SOTSignal);
    EXPECT_EQ(LogCount("ANSWERED SOT"), 1u);

    peers_.unitIdActivated = true;
    peers_.unitId = "U4711";
    Step();
    Sim("SIGNAL SOT");
    Step(6);
    EXPECT_TRUE(peers_.unitIdsSent.empty()) << "six passes after the request";
    EXPECT_FALSE(Bit("DB52.DBX156.3"));
    StepUntilIdle(Job::SOTSignal);
    EXPECT_EQ(peers_.unitIdsSent, std::vector<AnsiString>{"U4711"});
    EXPECT_TRUE(peers_.Has({HandOverLine::RS232Diagnostic, "UnitID Tester 1",
                            "Successfully sent UnitID info to Tester ! Data :U4711"}));
    EXPECT_EQ(LogCount("ANSWERED SOT"), 2u);
}

TEST_F(HandOverTest, TheFullBinMapWaitsForAStoppedMachineAndThePlcsReadiness)
{
    peers_.machineStopped = false;
    ASSERT_TRUE(engine_->StartFullBinMapTransfer());
    EXPECT_FALSE(engine_->StartFullBinMapTransfer());
    Step(20);
    EXPECT_FALSE(Bit("DB52.DBX151.1"));
    peers_.machineStopped = true;
    Sim("ANSWER BINMAP LATE 5");
    Step(3);
    EXPECT_TRUE(Bit("DB52.DBX151.1"));
    EXPECT_EQ(peers_.mapWrites, 0) << "not before the PLC is ready";
    StepUntilIdle(Job::FullBinMapTransfer);
    EXPECT_EQ(peers_.mapWrites, 1);
    EXPECT_FALSE(Bit("DB52.DBX151.1"));
    EXPECT_EQ(LogCount("BINMAP READY"), 1u);
    EXPECT_EQ(LogCount("BINMAP DONE"), 1u);
    const auto line = peers_.Lines().back();
    EXPECT_EQ(line.kind, HandOverLine::DiagnosticsMode);
    EXPECT_EQ(line.source, "Kavron ");
    EXPECT_EQ(line.text.rfind("Successfully transfer full bin map data to PLC (", 0), 0u);
}

TEST_F(HandOverTest, ABinMapWhileTheMachineRunsFailsInItsFirstStep)
{
    peers_.machineStopped = false;
    ASSERT_TRUE(engine_->StartFullBinMapTransfer());
    EXPECT_EQ(StepUntilIdle(Job::FullBinMapTransfer), 2001);
    EXPECT_TRUE(peers_.Has({HandOverLine::ProgramError, "Kavron",
                            "Fail to exchange full bin map data at sequence (1 2000 ms)."}));
}

TEST_F(HandOverTest, TheStepperReferenceClearsEveryAnswerBitTheJobsRaise)
{
    // Sites 3 and 6 answer and then fail: their answers stay set until the reference.
    engine_->SwitchIOEOT = true;
    Sim("ANSWER EOT NEVER");
    Sim("SIGNAL EOT 3");
    Sim("SIGNAL EOT 6");
    StepUntilIdle(Job::Tester6EOT);
    EXPECT_TRUE(engine_->IsStoppedAfterFailure(Job::Tester3EOT));
    EXPECT_TRUE(Bit("DB52.DBX152.5"));
    EXPECT_TRUE(Bit("DB52.DBX152.6"));
    const char* const answers[] = {"152.1", "152.2", "152.3", "152.4", "152.5", "152.6", "151.6",
                                   "153.1", "153.2", "153.3", "153.4", "153.5", "153.6", "154.0",
                                   "154.1", "154.5", "154.6", "154.7", "156.0", "156.3"};
    Set("DB53.DBX3.0", 0);  // the soft PLC lets go of its requests
    Set("DB53.DBX3.1", 0);
    for (const char* a : answers) {
        const std::string s = a;
        db52_->SetHandshakeBit(std::stoi(s.substr(0, 3)) - 150, uint8_t(1 << (s[4] - '0')), true);
    }
    engine_->ResetHandshakes();
    Step();
    for (const char* a : answers) EXPECT_FALSE(Bit(std::string("DB52.DBX") + a)) << a;
    EXPECT_FALSE(engine_->IsStoppedAfterFailure(Job::Tester3EOT));
}

TEST_F(HandOverTest, AMonitorWritesOneRecordPerRisingEdge)
{
    engine_->SwitchTestBinLogger = true;
    peers_.activeStation = 1;
    Set("DB53.DBD124", 4711);
    Set("DB53.DBW112", 3);
    Set("DB53.DBX2.4", 1);  // already up when armed: no record for this pulse
    EXPECT_EQ(engine_->ArmDataLoggerMonitors(true, false), std::vector<int>{});
    EXPECT_EQ(engine_->ArmDataLoggerMonitors(true, false), std::vector<int>{1}) << "refused";
    Step(10);
    Set("DB53.DBX2.4", 0);
    Step(10);
    EXPECT_TRUE(peers_.testBinRecords.empty());
    Sim("PULSE DB53.DBX2.4 150");  // longer than the monitor's time-out
    Step(200);
    using R = std::tuple<int, uint32_t, int>;
    EXPECT_EQ(peers_.testBinRecords, (std::vector<R>{{1, 4711u, 3}}));
}

// A monitor's time-out loses no unit: not the edge it first sees in the pass in which it times out,
// nor one in the pass after.
TEST_F(HandOverTest, AnEdgeAtTheMonitorsTimeOutIsStillRecorded)
{
    using R = std::tuple<int, uint32_t, int>;
    engine_->SwitchTestBinLogger = true;
    peers_.activeStation = 1;
    Set("DB53.DBD124", 4712);
    Set("DB53.DBW112", 7);
    EXPECT_EQ(engine_->ArmDataLoggerMonitors(true, false), std::vector<int>{});
    for (int late = 0; late < 2; ++late) {
        SCOPED_TRACE(late ? "the pass after the time-out" : "the time-out's own pass");
        peers_.testBinRecords.clear();
        Step();
        ASSERT_EQ(engine_->JobStep(Job::TestBinLoggerMonitor1), 2);
        while (engine_->PassCount(Job::TestBinLoggerMonitor1) < 100) Step();
        Step(late);
        Set("DB53.DBX2.4", 1);
        Step();
        EXPECT_EQ(peers_.testBinRecords, (std::vector<R>{{1, 4712u, 7}}));
        Set("DB53.DBX2.4", 0);
        Step(2);
    }
}

TEST_F(HandOverTest, ATapeDoneWithOnlyPartialReelRemovalIsAnsweredWithoutAReport)
{
    engine_->SwitchPartialReelRemoval = true;
    Sim("SIGNAL TAPE 2");
    Step();
    EXPECT_TRUE(Bit("DB52.DBX153.2"));
    StepUntilIdle(Job::Tape2DoneAbort);
    EXPECT_EQ(LogCount("ANSWERED TAPE 2"), 1u);
    EXPECT_FALSE(engine_->IsJobActive(Job::Tape2QMAck));
    EXPECT_TRUE(peers_.reelChecks.empty()) << "only tape 1 has the reel check";
    EXPECT_TRUE(peers_.Has({HandOverLine::Status, "Tape2",
                            "Success received Tape Done Abort Signal from PLC (2 ms)."}));
    Sim("SIGNAL TAPE 1");
    StepUntilIdle(Job::Tape1DoneAbort);
    EXPECT_EQ(peers_.reelChecks, std::vector<int>{1});
}

TEST_F(HandOverTest, AReelAbortWithTheQMOptionWaitsForTheHostsAcknowledgement)
{
    engine_->SwitchQMReelAbort = true;
    peers_.qmReelOption = true;
    peers_.tapeAcked[3] = false;
    Sim("SIGNAL TAPE 3");
    Step(10);
    EXPECT_EQ(peers_.reelReports, std::vector<int>{3});
    EXPECT_TRUE(engine_->IsJobActive(Job::Tape3QMAck));
    EXPECT_EQ(engine_->JobStep(Job::Tape3QMAck), 2);
    peers_.tapeAcked[3] = true;
    StepUntilIdle(Job::Tape3QMAck);
    EXPECT_TRUE(
        peers_.Has({HandOverLine::Status, "Tape3: ", "Successful receive ACK from QM (11 ms)."}));
}

TEST_F(HandOverTest, AReelEndingDuringTheEndLotDatalogGetsNoReportOfItsOwn)
{
    engine_->SwitchQMReelAbort = true;
    peers_.qmReelOption = true;
    peers_.endLotConfirmed = true;
    Sim("SIGNAL TAPE 1");
    StepUntilIdle(Job::Tape1DoneAbort);
    EXPECT_TRUE(peers_.reelReports.empty());
}

TEST_F(HandOverTest, TheEndLotDatalogOfSideAPassesOverTapesThreeAndFour)
{
    peers_.qmReelOption = true;
    peers_.endLotConfirmed = true;
    ASSERT_TRUE(engine_->StartEndLotTapeDatalog(1));
    StepUntilIdle(Job::EndLotTapeDatalog);
    EXPECT_EQ(peers_.reelReports, (std::vector<int>{1, 2, 5, 6}));
    EXPECT_FALSE(peers_.endLotConfirmed);
    EXPECT_EQ(peers_.Lines().back().text, "Successful receive Tape Datalog ACK from QM (12 ms).");
}

// The last tape's acknowledgement taken in the job's last pass before its time-out (10000
// passes, fast-forwarded) ends the end lot datalog acknowledged: its success line, no time-out
// and no stop.
TEST_F(HandOverTest, TheEndLotDatalogEndsOnAnAcknowledgementTakenInItsLastPass)
{
    peers_.qmReelOption = true;
    peers_.endLotConfirmed = true;
    peers_.tapeAcked[6] = false;
    ASSERT_TRUE(engine_->StartEndLotTapeDatalog(0));
    stHandoverJob& job = engine_->Jobs[size_t(Job::EndLotTapeDatalog)];
    for (int n = 0; n < 100 && job.JobStep != 12; ++n) Step();
    ASSERT_EQ(job.JobStep, 12) << "waiting for tape 6's acknowledgement";
    job.PassCount = 9998;
    Step();
    ASSERT_TRUE(engine_->IsJobActive(Job::EndLotTapeDatalog));
    peers_.tapeAcked[6] = true;
    StepUntilIdle(Job::EndLotTapeDatalog);
    for (const auto& line : peers_.Lines())
        EXPECT_EQ(line.text.find("Fail to receive Tape Datalog ACK"), std::string::npos)
            << line.text;
    EXPECT_EQ(peers_.Lines().back().text,
              "Successful receive Tape Datalog ACK from QM (10000 ms).");
    EXPECT_FALSE(peers_.endLotConfirmed);
}

// Each handshake the PLC starts, its request dropped (the PLC's answer) in the job's last pass
// before its time-out (fast-forwarded): the closing step that follows is no wait, so the job ends
// answered, with its success line, no time-out line and no stop.
TEST_F(HandOverTest, AHandshakeAnsweredInItsLastPassEndsAnswered)
{
    engine_->SwitchIOEOT = true;
    engine_->SwitchPartialReelRemoval = true;
    engine_->SwitchDetape = true;
    peers_.endLotConfirmed = true;  // no reel report to wait for beside the tape's handshake
    Sim("ANSWER ALL NEVER");        // the test drops each request, in the pass it chooses
    const struct {
        const char* name;
        Job job;
        const char *request, *answer;
        int timeout;
        std::string done, failed;
    } rows[] = {
        {"index", Job::IndexSignal, "DB53.DBX1.7", "DB52.DBX151.6", 800,
         "Successfully received index signal (", "Fail to exchange index signal with PLC"},
        {"end of test", Job::Tester1EOT, "DB53.DBX2.4", "DB52.DBX152.1", 100,
         "Successfully received Tester1 EOT signal (", "Fail to exchange EOT with PLC"},
        {"start of test", Job::SOTSignal, "DB53.DBX5.6", "DB52.DBX156.3", 1000,
         "Successfully received SOT signal from PLC (", "Fail to exchange SOT signal with PLC"},
        {"end of vision", Job::EOVSignal, "DB53.DBX5.4", "DB52.DBX156.0", 2000,
         "Successfully received EOV signal from PLC (", "Fail to exchange EOV signal with PLC"},
        {"tape done", Job::Tape2DoneAbort, "DB53.DBX3.3", "DB52.DBX153.2", 500,
         "Success received Tape Done Abort Signal from PLC (", "Fail to exchange with PLC"},
        {"detape info", Job::Tape2DetapeInfo, "DB53.DBX4.1", "DB52.DBX154.1", 30,
         "info ready signal from PLC (", "Fail to exchange with PLC for Detape info"},
        {"detape done", Job::Detape1Done, "DB53.DBX4.5", "DB52.DBX154.5", 300, "Done (",
         "Fail to receive Detape1 Done signal"},
    };
    const auto holding = [&](const std::string& text) {
        int n = 0;
        for (const auto& line : peers_.Lines())
            if (line.text.find(text) != std::string::npos) ++n;
        return n;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int done = holding(row.done);
        Set(row.request, 1);
        if (row.job == Job::EOVSignal) {
            for (int n = 0; n < 20 && engine_->JobStep(row.job) != 2; ++n) Step();
            engine_->TakeTopVisionUnitID("U" + std::string(row.name), [](const AnsiString&) {});
        }
        for (int n = 0; n < 20 && !Bit(row.answer); ++n) Step();
        ASSERT_TRUE(Bit(row.answer)) << "the PC's answer to the request";
        Step();  // waiting for the request to drop
        ASSERT_TRUE(engine_->IsJobActive(row.job));
        engine_->Jobs[size_t(row.job)].PassCount = row.timeout - 1;
        Set(row.request, 0);
        Step(2);  // the drop taken, then the closing step (the job is armed again at once)
        EXPECT_EQ(holding(row.done), done + 1);
        EXPECT_EQ(holding(row.failed), 0);
        EXPECT_FALSE(engine_->IsStoppedAfterFailure(row.job));
        EXPECT_FALSE(Bit(row.answer));
    }
}

TEST_F(HandOverTest, TheEndLotDatalogTakesTheStationsInUseWhenItIsArmed)
{
    peers_.qmReelOption = true;
    peers_.stationActive[1] = false;  // station 2 out of use when the lot ends
    ASSERT_TRUE(engine_->StartEndLotTapeDatalog(0));
    peers_.stationActive[1] = true;  // switched on again during the datalog: it stays out
    peers_.stationActive[3] = false;
    StepUntilIdle(Job::EndLotTapeDatalog);
    EXPECT_EQ(peers_.reelReports, (std::vector<int>{1, 3, 4, 5, 6}));
}

TEST_F(HandOverTest, ADetapeInfoWithTheReelsDoneRequestSendsOnlyTheAbortRecord)
{
    engine_->SwitchDetape = true;
    Set("DB53.DBW44", 2);
    Set("DB53.DBW46", 77);
    Set("DB53.DBW48", 3);
    Set("DB53.DBW50", 500);
    Sim("SIGNAL TAPE 1");
    Sim("SIGNAL DETAPEINFO 1");
    StepUntilIdle(Job::Tape1DetapeInfo);
    Step(3);
    EXPECT_EQ(peers_.detapeRecords, (std::vector<std::array<int, 6>>{{2, 77, 3, 500, 1, 1}}));
    EXPECT_EQ(peers_.detapeReelReports, std::vector<int>{1});
    EXPECT_TRUE(peers_.Has({HandOverLine::Status, "Tape1",
                            "Success received Detape2 info ready signal from PLC (2 ms)."}));
}

// ---- Time-outs ----

// Every job's time-out, each through its own handshake left unanswered: the failure line and the
// error line that follows it, and whether the job then stays stopped until the stepper
// reference (the jobs the soft PLC starts) or may be armed again at once (the PC's own).
class HandOverTimeOut;
struct TimeOutCase {
    const char* name;
    Job job;
    std::function<void(HandOverTimeOut&)> start;
    HandOverLine line;
    const char* source;
    const char* text;
    HandOverLine error;
    bool stopped;
};

class HandOverTimeOut : public HandOverTest, public ::testing::WithParamInterface<TimeOutCase> {
public:
    // A handshake the soft PLC starts and never sees answered.
    void Unanswered(const std::string& kind, const std::string& signal)
    {
        Sim("ANSWER " + kind + " NEVER");
        Sim("SIGNAL " + signal);
    }
    tManageXmtTestResultWtPLC& Engine() { return *engine_; }
    TestPeers& Peers() { return peers_; }
};

TEST_P(HandOverTimeOut, FailsWithItsLinesAfterItsPasses)
{
    const TimeOutCase& c = GetParam();
    c.start(*this);
    StepUntilIdle(c.job);
    EXPECT_TRUE(peers_.Has({c.line, c.source, c.text}))
        << (peers_.Lines().empty() ? std::string("no line") : peers_.Lines().back().text);
    EXPECT_TRUE(peers_.Has({c.error, c.source, c.text}));
    EXPECT_EQ(engine_->IsStoppedAfterFailure(c.job), c.stopped);
}

std::vector<TimeOutCase> TimeOutCases()
{
    using T = HandOverTimeOut;
    const HandOverLine status = HandOverLine::Status, program = HandOverLine::ProgramError;
    return {
        {"TesterEOT", Job::Tester2EOT,
         [](T& t) {
             t.Unanswered("EOT", "EOT 2");
             t.Engine().StartTester2EOT();
         },
         status, "Tester2", "Fail to exchange EOT with PLC at sequence (2 100 ms).", program, true},
        {"TapeDoneAbort", Job::Tape4DoneAbort,
         [](T& t) {
             t.Unanswered("TAPE", "TAPE 4");
             t.Engine().StartTape4DoneAbort();
         },
         status, "Tape4",
         "Fail to exchange with PLC at sequence (2 500 ms), please perform stepper reference.",
         program, true},
        {"TapeDetapeInfo", Job::Tape2DetapeInfo,
         [](T& t) {
             t.Unanswered("DETAPEINFO", "DETAPEINFO 2");
             t.Engine().StartTape2DetapeInfo();
         },
         status, "Tape2",
         "Fail to exchange with PLC for Detape info ready signal at sequence (2 30 ms), please "
         "perform stepper reference.",
         program, true},
        {"DetapeDone", Job::Detape3Done,
         [](T& t) {
             t.Unanswered("DETAPED", "DETAPED 3");
             t.Engine().StartDetape3Done();
         },
         status, "Detape3: ",
         "Fail to receive Detape3 Done signal at sequence (2 300 ms), please perform stepper "
         "reference.",
         program, true},
        {"SOTSignal", Job::SOTSignal, [](T& t) { t.Unanswered("SOT", "SOT"); },
         HandOverLine::StatusAndStop, "Tester_ExBox1_Or_A1",
         " Fail to exchange SOT signal with PLC (4. PLC not complete for task exchange with "
         "Kavron, please perform stepper reference !), Timeout: 1000ms",
         HandOverLine::RS232Error, true},
        {"QMDatalog", Job::QMDatalog,
         [](T& t) {
             t.Peers().qmReplyPending = true;  // the host never acknowledges
             t.Engine().StartQMDatalog();
         },
         status, "QM Host:", "Fail to send datalog to QM at sequence (3 2300 ms).",
         HandOverLine::TcpIpError, false},
        {"TapeQMAck", Job::Tape3QMAck,
         [](T& t) {
             t.Peers().qmReelOption = true;
             t.Peers().tapeAcked[3] = false;
             t.Engine().StartTape3QMAck();
         },
         status, "Tape3: ", "Fail to receive ACK from QM at sequence (2 2300 ms).", program, false},
        {"DetapeAbortReport", Job::Detape1AbortReport,
         [](T& t) {
             t.Peers().detapeAbortAcked[1] = false;
             t.Engine().StartDetape1AbortReport();
         },
         status, "Detape1: ", "Fail to receive Detape1 ACK from QM at sequence (2 2300 ms).",
         program, false},
        {"EndLotTapeDatalog", Job::EndLotTapeDatalog,
         [](T& t) {
             t.Peers().qmReelOption = true;
             t.Peers().endLotConfirmed = true;
             t.Peers().tapeAcked[1] = false;
             t.Engine().StartEndLotTapeDatalog(0);
         },
         HandOverLine::StatusAndStop, "Tape(EndLot): ",
         " Fail to receive Tape Datalog ACK from QM at sequence (2. Kavron unable to receive "
         "Tape1 TAR acknowledgement from QM !), Timeout: 10000ms",
         program, false},
    };
}

INSTANTIATE_TEST_SUITE_P(EveryJob, HandOverTimeOut, ::testing::ValuesIn(TimeOutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// What each time-out leaves behind besides its lines.
TEST_F(HandOverTest, ATimedOutReplyWaitFreesWhatWaitedForIt)
{
    peers_.qmReelOption = true;
    peers_.tapeAcked[3] = false;
    ASSERT_TRUE(engine_->StartTape3QMAck());
    peers_.detapeAbortAcked[2] = false;
    ASSERT_TRUE(engine_->StartDetape2AbortReport());
    peers_.endLotConfirmed = true;
    peers_.tapeAcked[1] = false;
    ASSERT_TRUE(engine_->StartEndLotTapeDatalog(0));
    StepUntilIdle(Job::EndLotTapeDatalog);
    EXPECT_TRUE(peers_.tapeAcked[3]) << "nothing waits for tape 3's report any longer";
    EXPECT_TRUE(peers_.detapeAbortAcked[2]);
    EXPECT_FALSE(peers_.endLotConfirmed);
    // The PC's own jobs may be armed again at once.
    EXPECT_TRUE(engine_->StartTape3QMAck());
    EXPECT_TRUE(engine_->StartDetape2AbortReport());
}

// ---- The real thread ----

TEST_F(HandOverTest, AFailingBlockRaisesOneBoxNotOnePerPass)
{
    const struct {
        const char *fault, *text, *caption;
    } cases[] = {
        {"FAULT DB53 UNREADABLE", "Unable to read user timers DB53!!",
         "CPLCReadDB53 - ReadCounter"},
        {"FAULT DB52 UNWRITABLE", "Unable to write user PLC settings DB52!!",
         "CPLCUserSettings - WriteCounter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        vcl::ScriptedDialogs dialogs;
        Sim("FAULT CLEAR");
        Sim(c.fault);
        // The failure streak logs and raises its box from the thread: neither may take a lock
        // that cannot lend the thread its priority.
        kvtest::RealTimeLockRecorder recorder;
        auto engine = std::make_unique<tManageXmtTestResultWtPLC>(false, db52_.get(), db53_.get(),
                                                                  nullptr, &peers_);
        // The GUI thread stays busy (as under a showing box) while the thread fails 200 passes.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (engine->Passes() < 200 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        const std::vector<std::string> takes = recorder.Takes();
        engine->Terminate();
        EXPECT_TRUE(takes.empty()) << takes.size() << " plain locks, the first: " << takes.front();
        ASSERT_GE(engine->Passes(), 200u);
        kvtest::Spin(50ms);
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().text, c.text);
        EXPECT_EQ(dialogs.last().caption, c.caption);
    }
}

TEST_F(HandOverTest, StoppingDoesNotWaitForTheGuiThreadAndACallStillWaitingThereRunsEmpty)
{
    peers_.link[2].connectTester = true;
    engine_->Resume();
    Sim("SIGNAL INDEX");
    // The index hands its SETVARs to the GUI thread, which is here, not running posted calls.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (engine_->JobStep(Job::IndexSignal) != 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(engine_->JobStep(Job::IndexSignal), 2);
    engine_->Terminate();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return engine_->HandedCallsRun(); }));
    EXPECT_EQ(peers_.shifts, 0) << "the call ran empty: no job works once stopping has begun";
}

// The hand-over on its own thread while the GUI thread (the test's) is busy, as in a long event
// handler: the index's SETVARs and the start of test's unit ID wait there, and the passes go on
// answering the PLC meanwhile. No job answers, nor takes the QM host's answer, before its call
// has run; once the GUI thread is free, each tester gets its own bin, the unit-ID tester its ID
// and the QM host its records.
TEST_F(HandOverTest, WhileTheGuiThreadIsBusyThePassesGoOnAndTheIndexAndTheUnitIDWaitForTheirCalls)
{
    ConnectTwoTcpTestersWithBins();
    peers_.ackSetVar = true;
    peers_.unitIdActivated = true;
    peers_.unitId = "U4711";
    peers_.qmServer = true;
    kvtest::RealTimeLockRecorder recorder;
    const Running running{*this};
    // Waits for cond without dealing with a posted call.
    const auto whileHeld = [](const std::function<bool()>& cond) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!cond())
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            else
                std::this_thread::yield();
        return true;
    };
    Sim("SIGNAL INDEX");
    Sim("SIGNAL SOT");
    ASSERT_TRUE(whileHeld([&] { return Bit("DB52.DBX151.6"); }))
        << "the hand-over waited for the GUI thread at the index";
    const uint64_t from = engine_->Passes();
    ASSERT_TRUE(whileHeld([&] { return engine_->Passes() >= from + 50; }))
        << "the hand-over waited for the GUI thread";
    EXPECT_EQ(engine_->JobStep(Job::IndexSignal), 2) << "answered before its SETVARs went";
    EXPECT_EQ(engine_->JobStep(Job::SOTSignal), 3);
    EXPECT_EQ(engine_->JobStep(Job::QMDatalog), 3) << "took an answer before its record went";
    EXPECT_FALSE(Bit("DB52.DBX156.3")) << "answered before its unit ID went";
    EXPECT_TRUE(peers_.setVars.empty());
    EXPECT_TRUE(peers_.unitIdsSent.empty());

    ASSERT_TRUE(kvtest::SpinUntil(
        [&] {
            // Answered, and both jobs armed again for the next signal.
            return LogCount("ANSWERED INDEX") == 1 && LogCount("ANSWERED SOT") == 1 &&
                   engine_->JobStep(Job::IndexSignal) == 1 && engine_->JobStep(Job::SOTSignal) == 1;
        },
        20s))
        << "index step " << engine_->JobStep(Job::IndexSignal) << ", SOT step "
        << engine_->JobStep(Job::SOTSignal) << ", PLC: " << ::testing::PrintToString(Log());
    const std::vector<std::string> takes = recorder.Takes();
    EXPECT_TRUE(takes.empty()) << takes.size() << " plain locks, the first: " << takes.front();
    using SV = std::tuple<int, std::string, int>;
    EXPECT_EQ(peers_.setVars, (std::vector<SV>{{2, "FTBin", 17}, {4, "FTBin", 23}}));
    EXPECT_EQ(peers_.unitIdsSent, std::vector<AnsiString>{"U4711"});
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !engine_->IsJobActive(Job::QMDatalog); }));
    EXPECT_EQ(peers_.qmRecords, (std::vector<int>{1, 3}));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return engine_->HandedCallsRun(); }));
    EXPECT_TRUE(peers_.Has({HandOverLine::RS232Diagnostic, "UnitID Tester 1",
                            "Successfully sent UnitID info to Tester ! Data :U4711"}));
    const auto lines = peers_.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const Line& l) {
        return l.source == "Index Signal" &&
               l.text.rfind("Successfully received index signal (", 0) == 0;
    }));
}

TEST_F(HandOverTest, TheThreadHandsOverResultsArmedFromTheGuiThread)
{
    // The soft PLC's scan and the hand-over, both real-time, under the lock recorder.
    kvtest::RealTimeLockRecorder recorder;
    std::atomic<bool> stop{false};
    std::thread scans([&] { plc_.Run(stop); });
    engine_->SwitchIOEOT = true;
    engine_->Resume();
    // One result a unit: each is armed once the channel has handed the one before over.
    for (int n = 1; n <= 8; ++n) {
        ASSERT_TRUE(kvtest::SpinUntil(
            [&] { return !engine_->IsJobActive(Job::TestResultTransfer1); }, 20s));
        ASSERT_TRUE(engine_->StartTestResultTransfer1(n, 1));
    }
    Sim("SIGNAL EOT 2");
    ASSERT_TRUE(kvtest::SpinUntil([&] { return plc_.HandOverResults().size() == 8; }, 20s));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return LogCount("ANSWERED EOT 2") == 1; }, 20s));
    // Eight result lines and the end-of-test line, posted to this (the GUI) thread.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return peers_.Lines().size() >= 9; }, 20s));
    const std::vector<std::string> takes = recorder.Takes();
    EXPECT_TRUE(takes.empty()) << takes.size() << " plain locks, the first: " << takes.front();
    engine_->Terminate();
    stop = true;
    scans.join();
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(plc_.HandOverResults()[size_t(n - 1)].bin, n);
}

}  // namespace

namespace {

// The top vision's simulator on COM1, behind the vision window.
struct VisionOnCom1 {
    VisionOnCom1()
    {
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == 1 ? line.DevicePath() : std::string(); });
    }
    ~VisionOnCom1()
    {
        form.VitVision1->CloseConnection();
        serial::SetComDeviceResolver({});
    }
    bool Open()
    {
        return form.VitVision1->OpenConnection(1, "19200,N,8,1", CommDeviceRS232::fcKeep);
    }
    // The vision's unit-ID message.
    bool Send(const std::string& id) { return vision.Execute("BARCODE " + id).rfind("OK", 0) == 0; }
    kvtest::PtyPair line;
    visionsim::VisionSim vision{line.FarFd(), visionsim::Kind::Vitrox};
    TfrmVision form{nullptr};
};

}  // namespace

// The vision's unit-ID message, through the vision window, tells the soft PLC in DB52.DBX156.0.
TEST_F(HandOverTest, AUnitIDFromTheVisionSetsTheTopVisionBit)
{
    VisionOnCom1 com1;
    std::vector<AnsiString> ids;
    com1.form.Links.TopVisionUnitIDReceived = [&](const AnsiString& id) {
        ids.push_back(id);
        engine_->TakeTopVisionUnitID(id, [](const AnsiString&) {});
    };
    ASSERT_TRUE(com1.Open());
    ASSERT_TRUE(com1.Send("U42"));
    EXPECT_TRUE(kvtest::SpinUntil([&] { return !ids.empty(); }));
    Step();
    EXPECT_TRUE(Bit("DB52.DBX156.0"));
    EXPECT_EQ(ids, std::vector<AnsiString>{"U42"});
}

namespace {

// One unit ID per unit between two index signals, through the vision window as the program binds
// it: an ID the engine refuses is stored nowhere and raises no DB52.DBX156.0.
class TopVisionUnitID : public HandOverTest {
protected:
    TopVisionUnitID()
    {
        com1_.form.Links.TopVisionUnitIDReceived = [this](const AnsiString& id) {
            engine_->TakeTopVisionUnitID(
                id, [this](const AnsiString& taken) { stored_.push_back(taken); });
        };
        EXPECT_TRUE(com1_.Open());
    }
    // Sends the ID and waits until it is stored or refused with `refusal`.
    void Send(const std::string& id, const std::string& refusal = "")
    {
        const size_t stored = stored_.size();
        ASSERT_TRUE(com1_.Send(id));
        if (refusal.empty()) {
            ASSERT_TRUE(kvtest::SpinUntil([&] { return stored_.size() > stored; }));
            return;
        }
        const Line told{HandOverLine::Status, "TopVision", refusal + " ! Data :" + id};
        EXPECT_TRUE(kvtest::SpinUntil([&] { return peers_.Has(told); })) << told.text;
        Step();
        EXPECT_FALSE(Bit("DB52.DBX156.0"));
    }
    void Index()
    {
        Sim("SIGNAL INDEX");
        StepUntilIdle(Job::IndexSignal);
    }
    // The unit's end of vision waits for its ID, then is answered once it comes.
    void EndOfVisionWaitsFor(const std::string& id)
    {
        const size_t answered = LogCount("ANSWERED EOV");
        Sim("SIGNAL EOV");
        Step(10);
        EXPECT_EQ(engine_->JobStep(Job::EOVSignal), 2) << "answered before " << id << " came";
        ASSERT_NO_FATAL_FAILURE(Send(id));
        StepUntilIdle(Job::EOVSignal);
        EXPECT_EQ(LogCount("ANSWERED EOV"), answered + 1);
    }
    // The unit's end of vision times out without an ID.
    void GiveUp()
    {
        Sim("SIGNAL EOV");
        StepUntilIdle(Job::EOVSignal);
        ASSERT_TRUE(engine_->IsStoppedAfterFailure(Job::EOVSignal));
    }
    void Reference()
    {
        Set("DB53.DBX5.4", 0);  // the PLC's request goes with the reference
        engine_->ResetHandshakes();
        Step();
    }

    VisionOnCom1 com1_;
    std::vector<AnsiString> stored_;
};

// The ID of the unit just indexed, read while the GUI thread, busy since before the index, still
// owes the index's shift of the stored IDs: the vision's notice and the shift reach it by
// different wake-ups, in no set order. Each ID is stored behind its index's shift, so it stays
// the ID of the unit at the top vision.
TEST_F(TopVisionUnitID, AnIDReadBeforeTheGuiThreadRanItsIndexIsStoredBehindTheIndexsShift)
{
    peers_.unitIdActivated = true;
    peers_.barcodeInspection = true;
    std::vector<AnsiString> order;  // the GUI thread's
    peers_.onUnitIDShift = [&] { order.push_back("shift"); };
    com1_.form.Links.TopVisionUnitIDReceived = [&](const AnsiString& id) {
        engine_->TakeTopVisionUnitID(id, [&](const AnsiString& taken) { order.push_back(taken); });
    };
    const Running running{*this};
    TVitCommVision& link = *com1_.form.VitVision1;
    std::vector<AnsiString> expected;
    for (int i = 1; i <= 4; ++i) {
        const std::string id = "U" + std::to_string(i);
        SCOPED_TRACE(id);
        const size_t answers = LogCount("ANSWERED INDEX");
        // Nothing posted runs from the index until the ID waits on the line.
        Sim("SIGNAL INDEX");
        ASSERT_TRUE(kvtest::WhileHeld([&] { return Bit("DB52.DBX151.6"); }));
        ASSERT_TRUE(com1_.Send(id));
        ASSERT_TRUE(kvtest::WhileHeld([&] { return link.BytesInInputBuffer() > 0; }));

        expected.push_back("shift");
        expected.push_back(AnsiString(id));
        ASSERT_TRUE(kvtest::SpinUntil(
            [&] {
                return order.size() >= expected.size() &&
                       LogCount("ANSWERED INDEX") == answers + 1 &&
                       engine_->JobStep(Job::IndexSignal) == 1;
            },
            10s));
        EXPECT_EQ(order, expected);
        EXPECT_TRUE(Bit("DB52.DBX156.0")) << "the ID was not taken";
    }
}

constexpr const char* kRepeatedID =
    "Refused UnitID info repeated before the next index from Vision RS232 communication";
constexpr const char* kLateID =
    "Refused UnitID info of a unit given up from Vision RS232 communication";

// An ID sent again once its unit's end of vision was answered.
TEST_F(TopVisionUnitID, ARepeatedIDIsNoIDForTheNextUnit)
{
    ASSERT_NO_FATAL_FAILURE(EndOfVisionWaitsFor("U1"));
    ASSERT_NO_FATAL_FAILURE(Send("U1", kRepeatedID));
    Index();
    ASSERT_NO_FATAL_FAILURE(EndOfVisionWaitsFor("U2"));
    EXPECT_EQ(stored_, (std::vector<AnsiString>{"U1", "U2"}));
}

// An ID that comes after its unit's end of vision timed out: after the operator's reference and
// the next index, or before them.
TEST_F(TopVisionUnitID, ALateIDIsNoIDForTheNextUnit)
{
    ASSERT_NO_FATAL_FAILURE(GiveUp());
    Reference();
    Index();
    ASSERT_NO_FATAL_FAILURE(Send("U1", kLateID));
    ASSERT_NO_FATAL_FAILURE(EndOfVisionWaitsFor("U2"));

    Index();
    ASSERT_NO_FATAL_FAILURE(GiveUp());
    ASSERT_NO_FATAL_FAILURE(Send("U3", kLateID));
    Reference();
    Index();
    ASSERT_NO_FATAL_FAILURE(EndOfVisionWaitsFor("U4"));
    EXPECT_EQ(stored_, (std::vector<AnsiString>{"U2", "U4"}));
}

constexpr const char* kLastTakenID =
    "Refused UnitID info of the unit last taken from Vision RS232 communication";

// A unit given up whose ID never comes: the next unit's own is refused in its place, that unit's
// give-up owes nothing more, and the units after it take their own, also past a reference.
TEST_F(TopVisionUnitID, AnIDThatNeverComesCostsOneUnitAtMost)
{
    ASSERT_NO_FATAL_FAILURE(GiveUp());
    Reference();
    Index();
    ASSERT_NO_FATAL_FAILURE(Send("U2", kLateID));
    ASSERT_NO_FATAL_FAILURE(GiveUp());
    Reference();
    for (const char* id : {"U3", "U4", "U5"}) {
        SCOPED_TRACE(id);
        Index();
        ASSERT_NO_FATAL_FAILURE(EndOfVisionWaitsFor(id));
    }
    EXPECT_EQ(stored_, (std::vector<AnsiString>{"U3", "U4", "U5"}));
}

// The vision's message for unit 1 sent again after the next index names unit 1: unit 2 waits for
// its own. Unit 2's sent again once unit 3 was given up is a repeat, and leaves the ID owed owed.
TEST_F(TopVisionUnitID, TheIDLastTakenIsNoIDForTheNextUnit)
{
    ASSERT_NO_FATAL_FAILURE(EndOfVisionWaitsFor("U1"));
    Index();
    ASSERT_NO_FATAL_FAILURE(Send("U1", kLastTakenID));
    ASSERT_NO_FATAL_FAILURE(EndOfVisionWaitsFor("U2"));

    Index();
    ASSERT_NO_FATAL_FAILURE(GiveUp());
    ASSERT_NO_FATAL_FAILURE(Send("U2", kRepeatedID));
    ASSERT_NO_FATAL_FAILURE(Send("U3", kLateID));
    Reference();
    Index();
    ASSERT_NO_FATAL_FAILURE(EndOfVisionWaitsFor("U4"));
    EXPECT_EQ(stored_, (std::vector<AnsiString>{"U1", "U2", "U4"}));
}

// The vision's ID for one unit under each fault a vision shows, then the next unit's own, as in
// the variant's TCP vision table. Each unit stores its own ID or none, never another's; the unit
// after the fault takes its own (an ID that never comes costs that unit too: its own cannot be
// told from the owed one); the operator is told once per refusal or time-out. Unit n's ID is
// "U<n>".
TEST_F(TopVisionUnitID, EachVisionIDFaultCostsAtMostItsOwnUnit)
{
    int unit = 0;
    const auto id = [&](int u) { return "U" + std::to_string(u); };
    const auto raw = [&](const std::string& bytes) {
        ASSERT_EQ(com1_.vision.Execute("SEND " + bytes).rfind("OK", 0), 0u) << bytes;
    };
    // The ID has come: the unit's end of vision is answered at once.
    const auto endOfVision = [&] {
        const size_t answered = LogCount("ANSWERED EOV");
        Sim("SIGNAL EOV");
        StepUntilIdle(Job::EOVSignal);
        EXPECT_EQ(LogCount("ANSWERED EOV"), answered + 1);
    };
    const auto stored = [&](size_t n) {
        ASSERT_TRUE(kvtest::SpinUntil([&] { return stored_.size() >= n; }));
    };
    // The unit's ID `n` times in one write: the first taken, the rest refused as repeats.
    const auto repeats = [&] {
        int n = 0;
        for (const Line& l : peers_.Lines()) n += l.text.find(kRepeatedID) != std::string::npos;
        return n;
    };
    const auto burst = [&](int n) {
        const size_t had = stored_.size();
        const int refused = repeats();
        std::string frames;
        for (int k = 0; k < n; ++k) frames += "<BARCODE," + id(unit) + ">";
        raw(frames);
        stored(had + 1);
        ASSERT_TRUE(kvtest::SpinUntil([&] { return repeats() > refused; }));
        endOfVision();
    };
    const struct Row {
        const char* condition;
        std::function<void()> fault;  // on the unit's turn, after its index
        bool ownTaken;
        bool nextIndexed;  // the fault ran the next unit's index
        int told;
    } rows[] = {
        {"the ID never comes",
         [&] {
             GiveUp();
             Reference();
             // The next unit's own is taken for the owed one; its give-up owes nothing.
             ++unit;
             Index();
             Send(id(unit), kLateID);
             GiveUp();
             Reference();
         },
         false, false, 3},
        {"the ID comes after its end of vision timed out, before the next index",
         [&] {
             GiveUp();
             Send(id(unit), kLateID);
             Reference();
         },
         false, false, 2},
        {"the ID comes after the next index",
         [&] {
             GiveUp();
             Reference();
             Index();
             Send(id(unit), kLateID);
         },
         false, true, 2},
        {"the ID comes twice, after its unit took it",
         [&] {
             EndOfVisionWaitsFor(id(unit));
             Send(id(unit), kRepeatedID);
         },
         true, false, 1},
        {"the ID comes twice, after the next index",
         [&] {
             EndOfVisionWaitsFor(id(unit));
             Index();
             Send(id(unit), kLastTakenID);
         },
         true, true, 1},
        {"a burst of three IDs in one write", [&] { burst(3); }, true, false, 1},
        {"a burst of ten IDs in one write", [&] { burst(10); }, true, false, 1},
        {"the ID split across reads",
         [&] {
             const size_t had = stored_.size();
             raw("<BARCO");
             kvtest::Spin(std::chrono::milliseconds(20));  // the line's read event dealt with
             raw("DE," + id(unit) + ">");
             stored(had + 1);
             endOfVision();
         },
         true, false, 0},
        {"a slow ID, just inside its end of vision's wait",
         [&] {
             Sim("SIGNAL EOV");
             Step(1995);
             ASSERT_EQ(engine_->JobStep(Job::EOVSignal), 2);
             Send(id(unit));
             StepUntilIdle(Job::EOVSignal);
             EXPECT_FALSE(engine_->IsStoppedAfterFailure(Job::EOVSignal));
         },
         true, false, 0},
    };
    const auto told = [&] {
        int n = 0;
        for (const Line& l : peers_.Lines())
            n += l.text.find("Refused UnitID info") != std::string::npos ||
                 (l.kind == HandOverLine::StatusAndStop && l.source == "TopVision");
        return n;
    };
    std::vector<AnsiString> expected;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.condition);
        const int before = told();
        ++unit;
        Index();
        ASSERT_NO_FATAL_FAILURE(row.fault());
        if (row.ownTaken) expected.push_back(AnsiString(id(unit)));
        ++unit;
        if (!row.nextIndexed) Index();
        ASSERT_NO_FATAL_FAILURE(EndOfVisionWaitsFor(id(unit)));
        expected.push_back(AnsiString(id(unit)));
        EXPECT_EQ(stored_, expected);
        EXPECT_EQ(told() - before, row.told);
    }
}

}  // namespace

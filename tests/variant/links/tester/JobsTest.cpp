// The variant hand-over thread's jobs stepped pass by pass on the test's thread against the soft
// PLC laid out as the variant's (the soft PLC's side set by hand, so each step is judged in the
// pass it happens), and the table index against tester simulators; the vision exchange also on
// the thread's own loop while the test's (the GUI) thread is held busy.
#include "links/tester/HandOver.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/VisionExchangeBinding.h"

#include "core/HandoverHold.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "platform/vcl/Threads.h"
#include "qmhost/QMTCPIP.h"
#include "secsgem/SecsGemClient.h"
#include "sim/qmhost/QmHost.h"
#include "sim/secsgem/Converter.h"
#include "sim/softplc/Config.h"
#include "sim/tcptester/TcpTester.h"
#include "sim/visionpc/VisionPC.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "tests/support/LockRecorder.h"
#include "tests/variant/links/tester/TesterLinkShared.h"
#include "visiontcp/VisionTCPIP.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Logged {
    ExchangeLine kind;
    std::string source, text;
};

class Jobs : public SoftPlcFixture {
protected:
    explicit Jobs(softplc::Config config = BuildSoftPlcConfig()) : SoftPlcFixture(std::move(config))
    {
        kvtest::ResetTesterLinkShared();
        EXPECT_TRUE(db52_.Activate());
        EXPECT_TRUE(db53_.Activate());
        db53_.Activated = true;  // a fresh station's stored switch is off
        thread_ = std::make_unique<tManageXmtTestResultWtPLC>(nullptr, &db53_, &db52_, true);
        thread_->Links.Line = [this](ExchangeLine kind, const AnsiString& s, const AnsiString& t) {
            lines_.push_back({kind, s, t});
        };
        HandoverHold = false;
    }
    ~Jobs() override
    {
        thread_.reset();
        HandoverHold = true;
        kvtest::ResetTesterLinkShared();
    }
    // One pass of the thread; the soft PLC does not scan (the test is its program).
    void Pass() { ASSERT_TRUE(thread_->Pass()); }
    bool Bit(const std::string& address) { return Get(address) != 0; }
    void SetBit(const std::string& address, bool on) { Set(address, on ? 1 : 0); }

    CPLCUserSettings db52_;
    CPLCReadDB53 db53_;
    std::unique_ptr<tManageXmtTestResultWtPLC> thread_;
    std::vector<Logged> lines_;
};

TEST_F(Jobs, AResultStandsTwoWritesBeforeItsRequestAndWaitsForThePlcsAcknowledge)
{
    ASSERT_TRUE(thread_->StartTestResultExchange5(17, 3));
    EXPECT_FALSE(thread_->StartTestResultExchange5(18, 0));  // the station's job runs
    Pass();                                                  // step 1: the words
    EXPECT_EQ(Get("DB52.DBW118"), 17);
    EXPECT_EQ(Get("DB52.DBW132"), 3);
    EXPECT_FALSE(Bit("DB52.DBX150.6"));
    Pass();
    EXPECT_FALSE(Bit("DB52.DBX150.6"));
    Pass();  // the second write after the words: the request
    EXPECT_TRUE(Bit("DB52.DBX150.6"));
    SetBit("DB53.DBX0.4", true);
    Pass();
    EXPECT_FALSE(Bit("DB52.DBX150.6"));
    EXPECT_EQ(Get("DB52.DBW118"), 0);
    EXPECT_EQ(Get("DB52.DBW132"), 3);
    SetBit("DB53.DBX0.4", false);
    Pass();
    Pass();
    EXPECT_FALSE(thread_->IsJobActive(34));
    EXPECT_TRUE(lines_.empty());
}

// A soft PLC whose DB52 ends before the handshake bits (75 words: DBB150 is beyond it).
softplc::Config ShortDb52()
{
    softplc::Config config = BuildSoftPlcConfig();
    std::string error;
    EXPECT_EQ(softplc::ParseArguments({"--variant", "--db", "52=75"}, config, error),
              softplc::ParseResult::Ok)
        << error;
    return config;
}

class ShortHandshakeBlock : public Jobs {
protected:
    ShortHandshakeBlock() : Jobs(ShortDb52()) {}
};

// A job whose step cannot reach its bit ends with the reason told, once; the thread goes on
// passing (an uncaught raise would end the thread, and with it the program).
TEST_F(ShortHandshakeBlock, AJobThatCannotReachItsBitEndsWithItsReasonAndThePassesGoOn)
{
    ASSERT_TRUE(thread_->StartTestResultExchange1(5, 0));
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_FALSE(thread_->IsJobActive(1));
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0].kind, ExchangeLine::ProgramError);
    EXPECT_EQ(lines_[0].source, "Tester_ExBox1_Or_A1");
    EXPECT_EQ(lines_[0].text.rfind("Job 1 stopped (", 0), 0u) << lines_[0].text;
    EXPECT_NE(lines_[0].text.find("DB52"), std::string::npos) << lines_[0].text;
    EXPECT_EQ(lines_[1].kind, ExchangeLine::Status);
    EXPECT_EQ(Get("DB53.DBX0.0"), 0);
}

TEST_F(Jobs, AResultWhoseAcknowledgeNeverFallsFailsInStepOneAfterThirtyPasses)
{
    SetBit("DB53.DBX0.0", true);
    ASSERT_TRUE(thread_->StartTestResultExchange1(5, 0));
    for (int i = 0; i < 31; ++i) Pass();
    EXPECT_FALSE(thread_->IsJobActive(1));
    EXPECT_FALSE(Bit("DB52.DBX150.2"));
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0].kind, ExchangeLine::ProgramError);
    EXPECT_EQ(lines_[0].source, "Tester_ExBox1_Or_A1");
    EXPECT_EQ(lines_[0].text,
              " Fail to exchange test result with PLC (1. PLC not response to Test Result "
              "exchange task with Kavron, please perform stepper reference !), Timeout: 30ms");
    EXPECT_EQ(lines_[1].kind, ExchangeLine::Status);
}

TEST_F(Jobs, TheEndOfTestAcknowledgeFollowsThePlcsBitAndATimeOutDisarmsTheJob)
{
    thread_->IOEOT = true;
    Pass();
    SetBit("DB53.DBX3.0", true);  // station 5
    Pass();
    EXPECT_TRUE(Bit("DB52.DBX152.5"));
    SetBit("DB53.DBX3.0", false);
    Pass();
    EXPECT_FALSE(Bit("DB52.DBX152.5"));
    Pass();
    EXPECT_FALSE(thread_->IsJobActive(32));

    // Held: the failure of step 2, then the job stays disarmed until the stepper reference.
    SetBit("DB53.DBX2.4", true);
    for (int i = 0; i < 102; ++i) Pass();
    ASSERT_FALSE(lines_.empty());
    EXPECT_EQ(lines_[0].text,
              " Fail to exchange EOT signal with PLC (2. PLC not complete for task exchange with "
              "Kavron, please perform stepper reference !), Timeout: 100ms");
    EXPECT_TRUE(thread_->IsInhibited(6));
    Pass();
    EXPECT_FALSE(thread_->IsJobActive(6));
    thread_->ResetHandshake();
    Pass();
    EXPECT_TRUE(thread_->IsJobActive(6));
}

TEST_F(Jobs, TheStepperReferenceSetsTheIdleEndBitsOnlyInTheFullTcpMode)
{
    for (bool full : {false, true}) {
        thread_->ActivateTesterFullTcpIpFeature = full;
        SetBit("DB52.DBX151.6", true);
        thread_->ResetHandshake();
        thread_->ApplyTesterFullTcpIpBits();
        ASSERT_TRUE(db52_.WriteUserSettings());
        for (int n = 1; n <= 6; ++n) {
            EXPECT_EQ(Bit("DB52.DBX152." + std::to_string(n)), full) << n;
            EXPECT_EQ(Bit("DB52.DBX157." + std::to_string(n)), full) << n;
        }
        EXPECT_FALSE(Bit("DB52.DBX151.6"));
    }
}

TEST_F(Jobs, AFullBinMapWhileTheMachineRunsFailsAfter2300PassesInStepOne)
{
    thread_->Links.MachineStopped = [] { return false; };
    ASSERT_TRUE(thread_->StartFullBinMapTransfer());
    for (int i = 0; i < 2301; ++i) Pass();
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0].source, "Kavron_Remote_Full_Bin_Map_Data");
    EXPECT_EQ(lines_[0].text,
              " Fail to exchange full bin map data with PLC (1. Machine not in STOP condition, "
              "ensure machine is in STOP condition and perform stepper reference !), Timeout: "
              "2300ms");
}

TEST_F(Jobs, ATapeAbortWithOnlyTheTapeLogWritesTheLogAndItsReelJobEndsAtOnce)
{
    thread_->ActivateTapeLogFeature = true;
    std::vector<int> logs;
    thread_->Links.WriteTapeStationLog = [&](int tape) { logs.push_back(tape); };
    Pass();
    SetBit("DB53.DBX3.4", true);  // tape 3
    Pass();
    EXPECT_TRUE(Bit("DB52.DBX153.3"));
    EXPECT_EQ(logs, std::vector<int>{3});
    Pass();
    Pass();
    EXPECT_FALSE(thread_->IsJobActive(28));
    SetBit("DB53.DBX3.4", false);
    Pass();
    EXPECT_FALSE(Bit("DB52.DBX153.3"));
    EXPECT_TRUE(lines_.empty());
}

// Five indexes, each holding its station records back until the QM host acknowledges them a few
// passes later, with the soft PLC giving the next index as soon as the index acknowledge and the
// datalog's busy bit are both down: each index's datalog job is armed and each station record is
// sent, the next index never finding the job still running in the pass after it let its bit go.
TEST_F(Jobs, AnIndexRightAfterADatalogReleasesItsBitGetsItsOwnDatalog)
{
    struct Case {
        const char* name;
        const char *index, *acknowledge, *busy;
        int datalogJob;
        std::vector<int> stations;
    };
    const Case cases[] = {
        {"table", "DB53.DBX1.7", "DB52.DBX151.6", "DB52.DBX152.7", 10, {0, 1}},
        {"turret", "DB53.DBX5.1", "DB52.DBX155.3", "DB52.DBX155.6", 39, {4, 5}},
    };
    constexpr int kIndexes = 5;
    constexpr int kAckPasses = 8;  // longer than an index's own handshake
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        thread_ = std::make_unique<tManageXmtTestResultWtPLC>(nullptr, &db53_, &db52_, true);
        thread_->IOEOT = true;
        int pass = 0;
        std::array<bool, 2> pending{};
        std::array<int, 2> ackAt{};
        std::map<int, int> reports;
        thread_->Links.QMCombineActive = [] { return true; };
        thread_->Links.StationReport = [&](int station) {
            ++reports[station];
            const size_t channel = station >= 4 ? 1 : 0;
            pending[channel] = true;
            ackAt[channel] = pass + kAckPasses;
        };
        thread_->Links.QMReplyPending = [&](int ch) { return pending[size_t(ch)]; };
        thread_->Links.QMAckReceived = [&](int ch) { return pass >= ackAt[size_t(ch)]; };
        thread_->Links.QMClearChannel = [&](int ch) { pending[size_t(ch)] = false; };
        int given = 0;
        for (; pass < 400; ++pass) {
            Pass();
            if (Bit(c.index) && Bit(c.acknowledge))
                SetBit(c.index, false);
            else if (!Bit(c.index) && !Bit(c.acknowledge) && !Bit(c.busy) && given < kIndexes) {
                SetBit(c.index, true);
                ++given;
            }
        }
        EXPECT_EQ(given, kIndexes);
        EXPECT_FALSE(thread_->IsJobActive(c.datalogJob));
        for (int station : c.stations) EXPECT_EQ(reports[station], kIndexes) << station;
        EXPECT_TRUE(lines_.empty());
    }
}

// 1 000 units taped on tape 1: each tape pocket index reaches the SECS/GEM link's tape hook
// through the thread's station report, which sends one event 104 per unit, in order, with the
// unit's ID, the tape counter as pocket and its sorter bin, to the converter.
TEST_F(Jobs, EachTapedUnitReachesTheSecsGemHostAsOneEvent104InOrder)
{
    secsgemsim::Converter converter("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(converter.Start(&error)) << error;
    TSecsGemUnitRecord turret;  // the turret record at tape 1's position
    unsigned taped = 0;
    TSecsGemLinks links;
    links.UnitRecord = [&](int set, std::uint16_t position) -> std::optional<TSecsGemUnitRecord> {
        if (set != 2 || position != 30) return std::nullopt;
        return turret;
    };
    links.TestDatalogType = [] { return 5; };
    links.SorterBin = [](unsigned bin) -> std::optional<TSecsGemSorterBin> {
        if (bin == 3) return TSecsGemSorterBin{1, "Good3", ""};
        return std::nullopt;
    };
    links.TapedCount = [&](int) { return taped; };
    TSecsGemTHDataClientTCPIP client(nullptr, links, std::make_unique<kvtest::FakeLinkTimer>());
    client.SetIPPort(converter.Port());
    client.Connect();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return client.Connected && converter.HasHandler(); }));
    client.MachineID = "EQ01";
    client.LotID = "HL-5";

    thread_->ActivateTapePocketIndexSignal = true;
    thread_->Links.TapeUnitPlaced = [](int) { return true; };
    thread_->Links.SecsGemStationReport = [&](int station) {
        if (station == 6 && client.Connected) client.ReportTape1(30);
    };
    Pass();
    for (int n = 1; n <= 1000; ++n) {
        turret = {"U" + std::to_string(n), 0, 0, {0, 3, 0}};
        taped = unsigned(n);
        SetBit("DB53.DBX7.0", true);
        ASSERT_TRUE(kvtest::SpinUntil([this] {
            Pass();
            return Bit("DB52.DBX159.0");
        })) << n;
        SetBit("DB53.DBX7.0", false);
        ASSERT_TRUE(kvtest::SpinUntil([this] {
            Pass();
            return !Bit("DB52.DBX159.0") && !thread_->IsJobActive(49);
        })) << n;
    }
    ASSERT_TRUE(kvtest::SpinUntil([&] { return converter.FrameCount() >= 1000; }));
    kvtest::Spin(std::chrono::milliseconds(30));
    const auto frames = converter.Frames();
    ASSERT_EQ(frames.size(), 1000u);
    for (int n = 1; n <= 1000; ++n) {
        const auto& f = frames[size_t(n - 1)];
        EXPECT_TRUE(f.accepted) << f.fault;
        EXPECT_EQ(f.Value("EVENT_ID"), "104");
        ASSERT_EQ(f.Value("VID"), "171,U" + std::to_string(n) + ";101,HL-5;172," +
                                      std::to_string(n) + ";173,1;174,3;175,Good3")
            << n;
    }
    EXPECT_TRUE(client.Tape1RecordDone);
    EXPECT_TRUE(lines_.empty());
}

// A tape station's reel that the PLC aborts, with the QM host link in use: the thread's reel job
// has the link report the reel and polls its acknowledge flag; the host's "00" ends the job with
// its success line, a refusal holds it to its time-out, which releases the flag and names the
// reason.
TEST_F(Jobs, AnAbortedReelWaitsForTheQmHostsAcknowledgementOrItsTimeOut)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    std::string error;
    ASSERT_TRUE(host.Start(&error)) << error;
    TQMLinks ql;
    ql.TapeReportInputs = [](int) {
        return TQMTapeReportInputs{"BAU7", "3000", true, true, "A,B,C", 2999u};
    };
    TQMTCPIP qm("QM", ql, std::make_unique<kvtest::FakeLinkTimer>(),
                std::make_unique<kvtest::FakeLinkTimer>());
    qm.SetPortNo(host.LotPort());
    qm.Connect();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return qm.Connected && host.Lot().HasClient(); }));

    thread_->PartialOrFullReelAbortFeature = true;
    thread_->Links.Checked = [](ExchangeLine) { return true; };
    thread_->Links.QMTcpActive = [] { return true; };
    thread_->Links.QMSendTapeReelReport = [&](int tape, bool detape) {
        qm.SendTapeReport(tape, detape, false);
    };
    thread_->Links.QMTapeAck = [&](int tape) { return qm.GetTapeAckReceived(tape); };
    thread_->Links.QMSetTapeAck = [&](int tape) { qm.SetTapeAckReceived(tape, true); };

    struct Case {
        qmhostsim::Verdict verdict;
        const char* line;  // the job's last line, without its pass count
    };
    const Case cases[] = {
        {qmhostsim::Verdict::Ack, "Successful receive Tape1 ACK from QM ("},
        {qmhostsim::Verdict::Nak,
         " Fail to receive ACK from QM (2. Kavron fail to receive ACK for tape reel datalog, "
         "please check for QM acknowledgement status and perform stepper reference !), "
         "Timeout: "},
    };
    size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        lines_.clear();
        host.Script("REEL", {c.verdict});
        Pass();
        SetBit("DB53.DBX3.2", true);  // tape 1's reel aborted
        ASSERT_TRUE(kvtest::SpinUntil([this] {
            Pass();
            return Bit("DB52.DBX153.1");
        }));
        SetBit("DB53.DBX3.2", false);
        ++reports;
        ASSERT_TRUE(kvtest::SpinUntil([&] { return host.LotFrameCount() >= reports; }));
        EXPECT_EQ(host.LotFrames().back().payload, "TAR;1;C;B;A;2999");
        ASSERT_TRUE(kvtest::SpinUntil(
            [this] {
                Pass();
                return !thread_->IsJobActive(13);
            },
            std::chrono::seconds(60)));
        ASSERT_FALSE(lines_.empty());
        const std::string last = lines_.back().text;
        EXPECT_EQ(last.substr(0, std::string(c.line).size()), c.line) << last;
        EXPECT_TRUE(qm.GetTapeAckReceived(1));
    }
}

// A slow but healthy QM host: the answer its link takes in the reel job's last pass before the
// time-out (2300 passes) ends the job acknowledged, with its success line and no failure, for the
// tape reel report (serial path) and the detape abort report alike.
TEST_F(Jobs, AReelAnswerTakenInTheLastPassBeforeTheTimeOutEndsTheJobAcknowledged)
{
    bool settled = true;
    int sent = 0;
    thread_->PartialOrFullReelAbortFeature = true;
    thread_->Links.Checked = [](ExchangeLine) { return true; };
    const auto report = [&](int) {
        settled = false;
        ++sent;
    };
    thread_->Links.SerialTapeReelReport = report;
    thread_->Links.SendDetapeAbortReport = report;
    thread_->Links.TapeReelReportSettled = [&](int) { return settled; };
    thread_->Links.DetapeAbortReportSettled = [&](int) { return settled; };
    const struct Case {
        const char* name;
        int job;
        std::function<void()> arm;
        const char* done;
    } cases[] = {
        {"tape 1's reel report", 13,
         [&] {
             SetBit("DB53.DBX3.2", true);  // tape 1's reel aborted
             ASSERT_TRUE(kvtest::SpinUntil([&] {
                 Pass();
                 return sent > 0;
             }));
             SetBit("DB53.DBX3.2", false);
         },
         "Successful receive Tape1 ACK from QM ("},
        {"detaper 2's abort report", 19,
         [&] {
             ASSERT_TRUE(thread_->StartDetape2AbortReport());
             Pass();
             ASSERT_EQ(sent, 1);
         },
         "Successful receive Detape datalog ACK from QM ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent = 0;
        lines_.clear();
        ASSERT_NO_FATAL_FAILURE(c.arm());  // the report sent: one pass counted
        for (int n = 0; n < 2298; ++n) Pass();
        ASSERT_TRUE(thread_->IsJobActive(c.job));
        settled = true;  // taken in the last pass before the time-out
        for (int n = 0; n < 5 && thread_->IsJobActive(c.job); ++n) Pass();
        EXPECT_FALSE(thread_->IsJobActive(c.job));
        EXPECT_EQ(sent, 1);
        bool succeeded = false;
        for (const Logged& l : lines_) {
            EXPECT_EQ(l.text.find("Fail to receive ACK"), std::string::npos) << l.text;
            succeeded = succeeded || l.text.rfind(c.done, 0) == 0;
        }
        EXPECT_TRUE(succeeded);
    }
}

// Each handshake the PLC starts, its request dropped (the PLC's answer) in the job's last pass
// before its time-out: the closing step that follows is no wait, so the job ends answered, with
// its success line, no time-out line and nothing held.
TEST_F(Jobs, AHandshakeAnsweredInItsLastPassEndsAnswered)
{
    thread_->IOEOT = true;
    thread_->DetapeActivated = true;
    thread_->PartialOrFullReelAbortFeature = true;
    thread_->Links.Checked = [](ExchangeLine) { return true; };  // the success lines shown
    const struct {
        const char* name;
        int job;
        const char *request, *answer;
        int timeout;
        std::string done, failed;
    } rows[] = {
        {"end of test", 6, "DB53.DBX2.4", "DB52.DBX152.1", 100,
         "Successfully received EOT signal (", "Fail to exchange EOT signal"},
        {"transfer in", 37, "DB53.DBX5.2", "DB52.DBX155.4", 100,
         "Successfully received TransferInA signal (", "Fail to exchange Transfer In signal"},
        {"tape abort", 12, "DB53.DBX3.3", "DB52.DBX153.2", 500,
         "Success received tape abort signal from PLC (", "Fail to exchange tape abort signal"},
        {"detape info", 17, "DB53.DBX4.1", "DB52.DBX154.1", 30, "info ready signal from PLC (",
         "for Detape info ready signal"},
        {"detape done", 21, "DB53.DBX4.5", "DB52.DBX154.5", 300,
         "Successful receive Detape Done Signal (", "for Detape done signal"},
    };
    const auto holding = [&](const std::string& text) {
        int n = 0;
        for (const Logged& l : lines_)
            if (l.text.find(text) != std::string::npos) ++n;
        return n;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        lines_.clear();
        SetBit(row.request, true);
        for (int n = 0; n < 5 && !Bit(row.answer); ++n) Pass();
        ASSERT_TRUE(Bit(row.answer)) << "the PC's answer to the request";
        // The pass that answered counted one; the request stands until the last pass but one.
        for (int n = 0; n < row.timeout - 2; ++n) Pass();
        ASSERT_TRUE(thread_->IsJobActive(row.job));
        ASSERT_EQ(holding(row.failed), 0);
        SetBit(row.request, false);
        Pass();
        Pass();
        EXPECT_FALSE(thread_->IsJobActive(row.job));
        EXPECT_EQ(holding(row.done), 1);
        EXPECT_EQ(holding(row.failed), 0);
        EXPECT_FALSE(thread_->IsInhibited(row.job));
        EXPECT_FALSE(Bit(row.answer));
    }
}

// ---- The table index against tester simulators ----

class TableIndex : public Jobs {
protected:
    TableIndex()
    {
        thread_->IOEOT = true;
        for (int n = 1; n <= 6; ++n) {
            tcptester::Options o;
            o.port = 0;
            testers_[size_t(n - 1)] = std::make_unique<tcptester::TcpTester>(o);
            std::string error;
            EXPECT_TRUE(testers_[size_t(n - 1)]->Start(&error)) << error;
            auto link = std::make_unique<TTestTCPIP>(n, &db52_);
            link->IPPort = testers_[size_t(n - 1)]->Port();
            link->ConnectTester = true;
            link->PositionTester = kPosition[n];
            link->Connect();
            thread_->Testers[size_t(n - 1)] = link.get();
            links_[size_t(n - 1)] = std::move(link);
        }
        EXPECT_TRUE(kvtest::SpinUntil([this] {
            for (auto& l : links_)
                if (!l->Connected) return false;
            return true;
        }));
        thread_->Links.UnitID = [](int side, int slot) {
            return AnsiString(side == 0 ? "UA" : "UB") + std::to_string(slot);
        };
    }
    ~TableIndex() override
    {
        for (auto& l : links_) l.reset();
    }
    // Passes until the index job has ended (the testers' acknowledgements taken in between).
    void RunIndex()
    {
        SetBit("DB53.DBX1.7", true);
        Pass();
        ASSERT_TRUE(kvtest::SpinUntil([this] {
            Pass();
            return thread_->JobStep(5) == 6;
        }));
        SetBit("DB53.DBX1.7", false);
        Pass();
        Pass();
        EXPECT_FALSE(thread_->IsJobActive(5));
    }
    std::vector<std::string> Bodies(int station, const std::string& command)
    {
        std::vector<std::string> out;
        for (const auto& f : testers_[size_t(station - 1)]->Frames())
            if (f.command == command) out.push_back(f.body);
        return out;
    }
    // Stations A1 A2 B1 B2 A3 B3 at table positions 2, 4, 2, 4, 6, 6.
    static constexpr int kPosition[] = {0, 2, 4, 2, 4, 6, 6};
    std::array<std::unique_ptr<tcptester::TcpTester>, 6> testers_;
    std::array<std::unique_ptr<TTestTCPIP>, 6> links_;
};

TEST_F(TableIndex, ModeSevenSendsUnitIDsThenTheUpstreamBinsToTheSecondAndThirdStations)
{
    links_[0]->ActivateSendUnitIDToTester = true;
    // Tester A2 gave bin 7 to the unit at its position, B2 bin 9; two indexes later that unit
    // stands at A3 and B3.
    testers_[1]->SetBin(7);
    testers_[3]->SetBin(9);
    ASSERT_TRUE(links_[1]->SendDataRequest());
    ASSERT_TRUE(links_[3]->SendDataRequest());
    ASSERT_TRUE(kvtest::SpinUntil([this] {
        return links_[1]->GetResultBin(kPosition[2]) == 7 &&
               links_[3]->GetResultBin(kPosition[4]) == 9;
    }));
    RunIndex();
    RunIndex();
    EXPECT_TRUE(lines_.empty());
    for (int n : {2, 5, 4, 6}) {
        const auto ids = Bodies(n, "SETSTR  ");
        ASSERT_EQ(ids.size(), 2u) << n;
        EXPECT_NE(ids[1].find("<Var Name=\"Tr_DEVICE_DMC\" Value=\"U" +
                              std::string(n == 2 || n == 5 ? "A" : "B") +
                              std::to_string(kPosition[n]) + "\" />"),
                  std::string::npos)
            << ids[1];
    }
    EXPECT_TRUE(Bodies(1, "SETSTR  ").empty());
    EXPECT_TRUE(Bodies(1, "SETVAR  ").empty());
    const auto a3 = Bodies(5, "SETVAR  ");
    ASSERT_EQ(a3.size(), 2u);
    EXPECT_NE(a3[1].find("<Var Name=\"FTestBinNo\" Value=\"7\" />"), std::string::npos) << a3[1];
    const auto b3 = Bodies(6, "SETVAR  ");
    ASSERT_EQ(b3.size(), 2u);
    EXPECT_NE(b3[1].find("<Var Name=\"FTestBinNo\" Value=\"9\" />"), std::string::npos) << b3[1];
    EXPECT_FALSE(Bit("DB52.DBX151.6"));
}

TEST_F(TableIndex, ASilentTesterHoldsTheIndexAndIsNamedAtItsTimeOut)
{
    links_[0]->ActivateSendUnitIDToTester = true;
    testers_[4]->SetAutoReply(false);  // A3
    SetBit("DB53.DBX1.7", true);
    Pass();
    Pass();
    ASSERT_EQ(thread_->JobStep(5), 3);
    // The others answer; A3 does not.
    ASSERT_TRUE(kvtest::SpinUntil([this] {
        return links_[1]->SetStrAckReceived && links_[3]->SetStrAckReceived &&
               links_[5]->SetStrAckReceived;
    }));
    for (int i = 0; i < 800; ++i) Pass();
    EXPECT_FALSE(thread_->IsJobActive(5));
    EXPECT_TRUE(thread_->IsInhibited(5));
    EXPECT_TRUE(Bit("DB52.DBX151.6"));
    std::vector<std::string> texts;
    for (const auto& l : lines_)
        if (l.kind == ExchangeLine::TcpIpError) texts.push_back(l.source + ":" + l.text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              "TesterA3: Fail to receive ACK for UnitID SetStr from TesterA3, please check for "
              "tester test program readiness for SetStr command !");
    ASSERT_FALSE(lines_.empty());
    EXPECT_EQ(lines_[0].text,
              " Fail to exchange table index signal with PLC (3. Kavron fail to receive ACK from "
              "tester when sending UnitID to tester, please check for tester acknowledgement "
              "status and perform stepper and servo reference !), Timeout: 800ms");
}

// ---- The vision PC's results through the table index and the end-of-vision jobs ----

// The vision PC link against its simulator, bound to the thread as the program binds it: the
// unit IDs of both top visions reach the testers by SETSTR as the units move on, each camera's
// result reaches DB52 at its end-of-vision signal.
class VisionExchange : public TableIndex {
protected:
    VisionExchange() : pc_("127.0.0.1", 0)
    {
        std::string error;
        EXPECT_TRUE(pc_.Start(&error)) << error;
        TVisionLinks v;
        v.PostTcpIpError = [this](const AnsiString& text) { visionErrors_.push_back(text); };
        v.HandlerBinOfDefect = [](int code) { return 100 + code; };
        vision_ =
            std::make_unique<TVisionTCPIP>(v, nullptr, std::make_unique<kvtest::FakeLinkTimer>(),
                                           std::make_unique<kvtest::FakeLinkTimer>());
        vision_->SetTopVisionAPosition(0);
        vision_->SetTopVisionBPosition(0);
        vision_->SetIPAddress("127.0.0.1");
        vision_->SetIPPort(pc_.Port());
        vision_->Connect();
        EXPECT_TRUE(kvtest::SpinUntil([this] { return vision_->Connected() && pc_.HasHandler(); }));
        BindVisionExchange(thread_->Links, [this] { return vision_.get(); });
        links_[0]->ActivateSendUnitIDToTester = true;
    }
    ~VisionExchange() override { vision_.reset(); }

    bool AllReady()
    {
        using VS = VisionStation;
        return vision_->ResultReady(VS::TopVisionA) && vision_->ResultReady(VS::TopVisionB) &&
               vision_->ResultReady(VS::Vision5S);
    }
    // Passes until the turret's index job has ended.
    void RunTurretIndex()
    {
        SetBit("DB53.DBX5.1", true);
        ASSERT_TRUE(kvtest::SpinUntil([this] {
            Pass();
            return Bit("DB52.DBX155.3");
        }));
        SetBit("DB53.DBX5.1", false);
        Pass();
        Pass();
        EXPECT_FALSE(Bit("DB52.DBX155.3"));
    }
    // A camera as the hand-over sees it: its link station, its end-of-vision job, signal, bin
    // word and answer bit.
    struct Camera {
        const char* station;
        VisionStation link;
        int job;
        const char *eov, *word, *bit;
        bool Top() const { return link != VisionStation::Vision5S; }
    };
    static constexpr Camera kCameras[] = {
        {"TopVisionA", VisionStation::TopVisionA, 46, "DB53.DBX5.4", "DB52.DBW136",
         "DB52.DBX156.0"},
        {"TopVisionB", VisionStation::TopVisionB, 47, "DB53.DBX5.5", "DB52.DBW138",
         "DB52.DBX156.1"},
        {"5SVision", VisionStation::Vision5S, 48, "DB53.DBX6.4", "DB52.DBW140", "DB52.DBX158.2"}};

    // The index that brings the camera its next unit: the table's, or the turret's for the 5S.
    void IndexFor(const Camera& c)
    {
        if (c.Top())
            RunIndex();
        else
            RunTurretIndex();
    }
    std::string ResultFrame(const Camera& c, const std::string& unit, int defect)
    {
        using VP = visionpcsim::VisionPC;
        return c.Top() ? VP::TopResultFrame(c.station, unit, defect) : VP::FiveSResultFrame(defect);
    }
    // Sends bytes and waits until the link has stored a result or told why not, and has judged
    // every frame it read: a result is judged behind the calls posted before it.
    void SendFrames(const Camera& c, const std::string& bytes)
    {
        const size_t errors = visionErrors_.size();
        ASSERT_TRUE(pc_.SendRaw(bytes));
        ASSERT_TRUE(kvtest::SpinUntil(
            [&] { return vision_->ResultReady(c.link) || visionErrors_.size() > errors; }));
        auto judged = std::make_shared<bool>(false);
        ASSERT_TRUE(vcl::Queue([judged] { *judged = true; }));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return *judged; }));
    }
    void SendResult(const Camera& c, const std::string& unit, int defect)
    {
        SendFrames(c, ResultFrame(c, unit, defect));
    }
    void RefusedAs(const Camera& c, const std::string& text)
    {
        EXPECT_FALSE(vision_->ResultReady(c.link));
        ASSERT_FALSE(visionErrors_.empty());
        EXPECT_EQ(visionErrors_.back(), AnsiString(c.station) + text);
    }
    // The unit's end of vision: answered with `bin` at once, or waiting for a result (0).
    void EndOfVision(const Camera& c, int bin)
    {
        SetBit(c.eov, true);
        Pass();
        Pass();
        ASSERT_EQ(Bit(c.bit), bin != 0);
        if (bin == 0) return;
        EXPECT_EQ(Get(c.word), bin);
        SetBit(c.eov, false);
        Pass();
        Pass();
        ASSERT_FALSE(Bit(c.bit));
    }
    AnsiString UnitIDAt(const Camera& c)
    {
        return c.link == VisionStation::TopVisionA ? vision_->GetTopVisionAUnitID(0)
                                                   : vision_->GetTopVisionBUnitID(0);
    }
    // The unit's end of vision waits its 2300 passes for a result that does not come.
    void GiveUp(const Camera& c)
    {
        SetBit(c.eov, true);
        for (int i = 0; i < 2302; ++i) Pass();
        ASSERT_TRUE(thread_->IsInhibited(c.job));
    }
    void Reference(const Camera& c)
    {
        SetBit(c.eov, false);  // the PLC's request goes with the reference
        for (VisionStation s :
             {VisionStation::TopVisionA, VisionStation::TopVisionB, VisionStation::Vision5S})
            vision_->ClearVisionResult(s);
        vision_->ClearReception();
        thread_->ResetHandshake();
        Pass();
    }
    static std::string UnitOf(char side, int i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%c%04d", side, i);
        return name;
    }

    visionpcsim::VisionPC pc_;
    std::vector<AnsiString> visionErrors_;
    std::unique_ptr<TVisionTCPIP> vision_;
};

// 1 000 units: at each table index the registers move one position and the testers A2, A3, B2
// and B3 (positions 4, 6, 4, 6) get the unit ID standing there; then the vision PC sends the
// unit's three results (the turret's index brings the 5S camera its unit), before the end-of-vision
// signals or (every other unit) after them, when
// the jobs wait in step 2 until the result is there. Each camera's bin stands in its DB52 word
// with its bit while the signal stands, then 99, and the result is cleared for the next unit.
TEST_F(VisionExchange, AThousandUnitsResultsReachDb52AndTheirUnitIDsTheTesters)
{
    constexpr int kUnits = 1000;
    const auto defectOf = [](int i) { return i % 27 == 26 ? 99 : i % 27; };
    const auto binOf = [](int defect) { return defect == 99 ? 99 : 100 + defect; };
    struct Camera {
        const char *eov, *word, *bit;
    };
    const Camera cameras[] = {{"DB53.DBX5.4", "DB52.DBW136", "DB52.DBX156.0"},
                              {"DB53.DBX5.5", "DB52.DBW138", "DB52.DBX156.1"},
                              {"DB53.DBX6.4", "DB52.DBW140", "DB52.DBX158.2"}};
    using VP = visionpcsim::VisionPC;
    for (int i = 0; i < kUnits; ++i) {
        ASSERT_NO_FATAL_FAILURE(RunIndex()) << i;
        ASSERT_NO_FATAL_FAILURE(RunTurretIndex()) << i;
        const std::string results =
            VP::TopResultFrame("TopVisionA", UnitOf('A', i), defectOf(i)) +
            VP::TopResultFrame("TopVisionB", UnitOf('B', i), defectOf(i + 1)) +
            VP::FiveSResultFrame(defectOf(i + 2));
        const bool late = i % 2 == 1;
        if (!late) {
            ASSERT_TRUE(pc_.SendRaw(results));
            ASSERT_TRUE(kvtest::SpinUntil([this] { return AllReady(); })) << i;
        }
        for (const Camera& c : cameras) SetBit(c.eov, true);
        Pass();
        Pass();
        if (late) {
            for (const Camera& c : cameras) ASSERT_FALSE(Bit(c.bit)) << i;
            ASSERT_TRUE(pc_.SendRaw(results));
            ASSERT_TRUE(kvtest::SpinUntil([this] { return AllReady(); })) << i;
            Pass();
        }
        const int bins[] = {binOf(defectOf(i)), binOf(defectOf(i + 1)), binOf(defectOf(i + 2))};
        for (int n = 0; n < 3; ++n) {
            ASSERT_TRUE(Bit(cameras[n].bit)) << i << " camera " << n;
            ASSERT_EQ(Get(cameras[n].word), bins[n]) << i << " camera " << n;
        }
        for (const Camera& c : cameras) SetBit(c.eov, false);
        Pass();
        Pass();
        for (const Camera& c : cameras) {
            ASSERT_FALSE(Bit(c.bit)) << i;
            ASSERT_EQ(Get(c.word), 99) << i;
        }
        ASSERT_FALSE(vision_->ResultReady(VisionStation::TopVisionA)) << i;
        ASSERT_FALSE(vision_->ResultReady(VisionStation::Vision5S)) << i;
        for (int job : {46, 47, 48}) ASSERT_FALSE(thread_->IsJobActive(job)) << i << " job " << job;
    }
    EXPECT_TRUE(lines_.empty()) << lines_.front().text;
    EXPECT_TRUE(visionErrors_.empty()) << visionErrors_.front();
    // At index k the unit of index k - p stands at position p.
    for (int n : {2, 5, 4, 6}) {
        const auto ids = Bodies(n, "SETSTR  ");
        ASSERT_EQ(ids.size(), size_t(kUnits)) << n;
        const int position = kPosition[n];
        const char side = n == 2 || n == 5 ? 'A' : 'B';
        for (int k = position; k < kUnits; ++k)
            ASSERT_NE(ids[size_t(k)].find("<Var Name=\"Tr_DEVICE_DMC\" Value=\"" +
                                          UnitOf(side, k - position) + "\" />"),
                      std::string::npos)
                << n << " index " << k << ": " << ids[size_t(k)];
    }
}

// An end-of-vision signal with no result: step 2 holds until its 2300 passes, then the camera is
// named with the vision link's text, the job stands inhibited and the other cameras go on.
TEST_F(VisionExchange, AnEndOfVisionWithoutAResultTimesOutWithItsStepTwoText)
{
    SetBit("DB53.DBX5.5", true);
    for (int i = 0; i < 2302; ++i) Pass();
    EXPECT_FALSE(Bit("DB52.DBX156.1"));
    EXPECT_TRUE(thread_->IsInhibited(47));
    std::vector<std::string> errors;
    for (const auto& l : lines_)
        if (l.kind == ExchangeLine::TcpIpError) errors.push_back(l.source + ":" + l.text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "TopVisionB: Fail to exchange EOV signal with PLC (2. Kavron not ready or not "
              "receive Vision TCP result, please perform stepper reference and check for Vision "
              "TCP connection status !), Timeout: 2300ms");
    // Top vision A's result still goes through.
    ASSERT_TRUE(pc_.SendTopResult("TopVisionA", "A0001", 5));
    ASSERT_TRUE(
        kvtest::SpinUntil([this] { return vision_->ResultReady(VisionStation::TopVisionA); }));
    SetBit("DB53.DBX5.4", true);
    Pass();
    Pass();
    EXPECT_TRUE(Bit("DB52.DBX156.0"));
    EXPECT_EQ(Get("DB52.DBW136"), 105);
}

// Per camera: what the vision PC sends for a unit besides its one result is no result for the
// unit after it. A result sent again once the unit's end of vision was answered is refused until
// the station's next index (a top vision's register keeps the unit's own ID). A result that comes
// after its unit's end of vision timed out, before or after the operator's reference and the
// next index, is refused: the next unit's end of vision waits for the next unit's own result.
TEST_F(VisionExchange, ARepeatedOrLateResultIsNoResultForTheNextUnit)
{
    // Each camera on its own, so that one that fails leaves the others to be judged.
    const auto run = [&](const Camera& c) {
        const bool top = c.Top();
        const auto index = [&] { IndexFor(c); };
        const auto send = [&](const std::string& unit, int defect) { SendResult(c, unit, defect); };
        const auto refusedAs = [&](const std::string& text) { RefusedAs(c, text); };
        const auto endOfVision = [&](int bin) { EndOfVision(c, bin); };
        const auto unitID = [&] { return UnitIDAt(c); };
        const auto giveUp = [&] { GiveUp(c); };
        const auto reference = [&] { Reference(c); };

        // Unit 1, and a second result before the next index.
        ASSERT_NO_FATAL_FAILURE(index());
        ASSERT_NO_FATAL_FAILURE(send("U1", 3));
        ASSERT_NO_FATAL_FAILURE(endOfVision(103));
        ASSERT_NO_FATAL_FAILURE(send("X1", 4));
        refusedAs(" TCP result repeated before the next index is refused !");
        if (top) EXPECT_EQ(unitID(), "U1");

        // Unit 2 given up, its result come after the reference and the next index.
        ASSERT_NO_FATAL_FAILURE(index());
        ASSERT_NO_FATAL_FAILURE(giveUp());
        ASSERT_NO_FATAL_FAILURE(reference());
        ASSERT_NO_FATAL_FAILURE(index());
        ASSERT_NO_FATAL_FAILURE(send("U2", 5));
        refusedAs(" TCP result of a unit given up is refused !");
        ASSERT_NO_FATAL_FAILURE(endOfVision(0));
        ASSERT_NO_FATAL_FAILURE(send("U3", 6));
        Pass();
        EXPECT_TRUE(Bit(c.bit));
        EXPECT_EQ(Get(c.word), 106);
        if (top) EXPECT_EQ(unitID(), "U3");
        SetBit(c.eov, false);
        Pass();
        Pass();

        // Unit 4 given up, its result come before the reference: unit 5 takes its own.
        ASSERT_NO_FATAL_FAILURE(index());
        ASSERT_NO_FATAL_FAILURE(giveUp());
        ASSERT_NO_FATAL_FAILURE(send("U4", 7));
        refusedAs(" TCP result of a unit given up is refused !");
        ASSERT_NO_FATAL_FAILURE(reference());
        ASSERT_NO_FATAL_FAILURE(index());
        ASSERT_NO_FATAL_FAILURE(send("U5", 8));
        ASSERT_NO_FATAL_FAILURE(endOfVision(108));

        // Unit 6 given up and its result never comes: unit 7's own is refused in its place, and
        // unit 7's give-up owes nothing more, so units 8 to 10 take their own.
        ASSERT_NO_FATAL_FAILURE(index());
        ASSERT_NO_FATAL_FAILURE(giveUp());
        ASSERT_NO_FATAL_FAILURE(reference());
        ASSERT_NO_FATAL_FAILURE(index());
        ASSERT_NO_FATAL_FAILURE(send("U7", 9));
        refusedAs(" TCP result of a unit given up is refused !");
        ASSERT_NO_FATAL_FAILURE(giveUp());
        ASSERT_NO_FATAL_FAILURE(reference());
        for (int u = 8; u <= 10; ++u) {
            SCOPED_TRACE(u);
            ASSERT_NO_FATAL_FAILURE(index());
            ASSERT_NO_FATAL_FAILURE(send("U" + std::to_string(u), u - 7));
            ASSERT_NO_FATAL_FAILURE(endOfVision(100 + u - 7));
            if (top) EXPECT_EQ(unitID(), AnsiString("U" + std::to_string(u)));
        }
        if (!top) return;

        // Unit 11's result sent again after the next index names unit 11: unit 12 waits for
        // its own and takes its bin and unit ID.
        ASSERT_NO_FATAL_FAILURE(index());
        ASSERT_NO_FATAL_FAILURE(send("U11", 4));
        ASSERT_NO_FATAL_FAILURE(endOfVision(104));
        ASSERT_NO_FATAL_FAILURE(index());
        ASSERT_NO_FATAL_FAILURE(send("U11", 4));
        refusedAs(" TCP result of the unit last taken is refused !");
        ASSERT_NO_FATAL_FAILURE(send("U12", 5));
        ASSERT_NO_FATAL_FAILURE(endOfVision(105));
        EXPECT_EQ(unitID(), "U12");
    };
    for (const Camera& c : kCameras) {
        SCOPED_TRACE(c.station);
        run(c);
    }
}

// Per camera, the vision PC's result for one unit under each fault a vision PC shows, then the
// next unit answered as it should be, as in the TCP testers' tables. Each unit's end of vision
// gets its own bin or none, never another's; no result stands over to a later unit; the unit
// after the fault takes its own (a result that never comes costs the unit after it too: its own
// result cannot be told from the owed one, and is refused in its place); the operator is told
// once per refusal or time-out. Unit n's own defect is n % 26, its unit ID "U<n>".
TEST_F(VisionExchange, EachVisionFaultCostsAtMostItsOwnUnit)
{
    const auto run = [&](const Camera& c) {
        int unit = 0;
        const auto own = [&](int u) { return ResultFrame(c, "U" + std::to_string(u), u % 26); };
        const auto binOf = [](int u) { return 100 + u % 26; };
        const std::string givenUp = " TCP result of a unit given up is refused !";
        const struct Row {
            const char* condition;
            std::function<void()> fault;  // on the unit's turn, after its index
            bool ownTaken;                // the unit's end of vision got its own bin
            bool nextIndexed;             // the fault ran the next unit's index
            int told;                     // lines the fault gives
            bool topOnly = false;
        } rows[] = {
            {"the result never comes",
             [&] {
                 GiveUp(c);
                 Reference(c);
                 // The next unit's own is taken for the owed one; its give-up owes nothing.
                 ++unit;
                 IndexFor(c);
                 SendFrames(c, own(unit));
                 RefusedAs(c, givenUp);
                 GiveUp(c);
                 Reference(c);
             },
             false, false, 3},
            {"the result comes after its end of vision timed out, before the next index",
             [&] {
                 GiveUp(c);
                 SendFrames(c, own(unit));
                 RefusedAs(c, givenUp);
                 Reference(c);
             },
             false, false, 2},
            {"the result comes after the next index",
             [&] {
                 GiveUp(c);
                 Reference(c);
                 IndexFor(c);
                 SendFrames(c, own(unit));
                 RefusedAs(c, givenUp);
             },
             false, true, 2},
            {"the result comes after the next unit's end of vision",
             [&] {
                 GiveUp(c);
                 Reference(c);
                 IndexFor(c);
                 EndOfVision(c, 0);
                 SendFrames(c, own(unit));
                 RefusedAs(c, givenUp);
             },
             false, true, 2},
            {"the result comes twice, after its unit took it",
             [&] {
                 SendFrames(c, own(unit));
                 EndOfVision(c, binOf(unit));
                 SendFrames(c, own(unit));
                 RefusedAs(c, " TCP result repeated before the next index is refused !");
             },
             true, false, 1},
            // A 5S result names no unit: sent again after the next index, it cannot be told from
            // the next unit's own.
            {"the result comes twice, after the next index",
             [&] {
                 SendFrames(c, own(unit));
                 EndOfVision(c, binOf(unit));
                 IndexFor(c);
                 SendFrames(c, own(unit));
                 RefusedAs(c, " TCP result of the unit last taken is refused !");
             },
             true, true, 1, true},
            {"a burst of three results in one write",
             [&] {
                 SendFrames(c, own(unit) + own(unit) + own(unit));
                 EndOfVision(c, binOf(unit));
             },
             true, false, 1},
            {"a burst of ten results in one write",
             [&] {
                 std::string burst;
                 for (int n = 0; n < 10; ++n) burst += own(unit);
                 SendFrames(c, burst);
                 EndOfVision(c, binOf(unit));
             },
             true, false, 2},
            {"the result split across reads",
             [&] {
                 const std::string frame = own(unit);
                 ASSERT_TRUE(pc_.SendRaw(frame.substr(0, frame.size() / 2)));
                 ASSERT_TRUE(kvtest::SpinUntil([&] { return !vision_->Link.RxBuffer().empty(); }));
                 SendFrames(c, frame.substr(frame.size() / 2));
                 EndOfVision(c, binOf(unit));
             },
             true, false, 0},
            {"a slow result, just inside its end of vision's wait",
             [&] {
                 EndOfVision(c, 0);
                 for (int i = 2; i < 2295; ++i) Pass();
                 SendFrames(c, own(unit));
                 Pass();
                 ASSERT_TRUE(Bit(c.bit));
                 EXPECT_EQ(Get(c.word), binOf(unit));
                 SetBit(c.eov, false);
                 Pass();
                 Pass();
                 ASSERT_FALSE(Bit(c.bit));
             },
             true, false, 0},
        };
        const auto told = [&] {
            size_t n = visionErrors_.size();
            for (const auto& l : lines_) n += l.kind == ExchangeLine::TcpIpError;
            return int(n);
        };
        for (const Row& row : rows) {
            if (row.topOnly && !c.Top()) continue;
            SCOPED_TRACE(row.condition);
            visionErrors_.clear();
            lines_.clear();
            ++unit;
            ASSERT_NO_FATAL_FAILURE(IndexFor(c));
            ASSERT_NO_FATAL_FAILURE(row.fault());
            EXPECT_FALSE(vision_->ResultReady(c.link));
            if (c.Top() && row.ownTaken && !row.nextIndexed)
                EXPECT_EQ(UnitIDAt(c), AnsiString("U" + std::to_string(unit)));
            // The unit after the fault.
            ++unit;
            if (!row.nextIndexed) ASSERT_NO_FATAL_FAILURE(IndexFor(c));
            ASSERT_NO_FATAL_FAILURE(SendFrames(c, own(unit)));
            ASSERT_NO_FATAL_FAILURE(EndOfVision(c, binOf(unit)));
            if (c.Top()) EXPECT_EQ(UnitIDAt(c), AnsiString("U" + std::to_string(unit)));
            EXPECT_FALSE(thread_->IsJobActive(c.job));
            EXPECT_EQ(told(), row.told) << (visionErrors_.empty() ? "" : visionErrors_.back());
        }
    };
    for (const Camera& c : kCameras) {
        SCOPED_TRACE(c.station);
        run(c);
    }
}

// The hand-over on its own thread, the GUI thread (the test's) busy while a unit's indexes and
// its end of vision are answered, as in a long event handler: what the hand-over hands the GUI
// thread (the records' and registers' shifts, the unit IDs, the results taken) waits there while
// the passes go on and answer the PLC. Then the end of vision of the next unit, its index already
// answered, finds the result of the unit before it not yet taken: it waits for the GUI thread and
// then for its own result. Each unit's bins and unit IDs are its own, in order.
TEST_F(VisionExchange, WhileTheGuiThreadIsBusyThePassesGoOnAndNoUnitTakesAnothersResult)
{
    using namespace std::chrono_literals;
    constexpr int kUnits = 30;
    const auto binOf = [](int i, int camera) { return 100 + (i + camera) % 26; };
    using Clock = std::chrono::steady_clock;
    Clock::duration longest{};
    // Waits for cond without dealing with a posted call, measuring the longest time between two
    // passes meanwhile.
    const auto whileHeld = [&](const std::function<bool()>& cond) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        uint64_t seen = thread_->Passes();
        auto at = Clock::now();
        while (!cond()) {
            const auto now = Clock::now();
            if (const uint64_t p = thread_->Passes(); p != seen) {
                longest = std::max(longest, now - at);
                seen = p;
                at = now;
            }
            if (now > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    };
    const auto answered = [this](bool on) {
        for (const Camera& c : kCameras)
            if (Bit(c.bit) != on || (!on && Get(c.word) != 99)) return false;
        return true;
    };
    struct Stop {
        tManageXmtTestResultWtPLC& thread;
        ~Stop() { thread.Terminate(); }  // on the GUI thread: runs what the thread waits for
    } stop{*thread_};
    // Under the lock recorder, where the build has it: what the thread takes.
    std::optional<kvtest::RealTimeLockRecorder> recorder;
    if (kvtest::RealTimeLockRecorder::Available()) recorder.emplace();
    thread_->Resume();
    using VP = visionpcsim::VisionPC;
    for (int i = 0; i < kUnits; ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        SetBit("DB53.DBX1.7", true);
        SetBit("DB53.DBX5.1", true);
        ASSERT_TRUE(whileHeld([this] { return Bit("DB52.DBX151.6") && Bit("DB52.DBX155.3"); }))
            << "the hand-over waited for the GUI thread at the indexes";
        SetBit("DB53.DBX5.1", false);
        ASSERT_TRUE(whileHeld([this] { return !Bit("DB52.DBX155.3"); }));
        for (const Camera& c : kCameras) SetBit(c.eov, true);
        const uint64_t from = thread_->Passes();
        ASSERT_TRUE(whileHeld([&] { return thread_->Passes() >= from + 20; }));
        for (const Camera& c : kCameras)
            ASSERT_FALSE(Bit(c.bit)) << c.station << " answered before its unit's result came";

        ASSERT_TRUE(kvtest::SpinUntil([this] { return thread_->JobStep(5) == 6; }, 10s));
        SetBit("DB53.DBX1.7", false);
        ASSERT_TRUE(kvtest::SpinUntil([this] { return !thread_->IsJobActive(5); }, 10s));
        ASSERT_TRUE(
            pc_.SendRaw(VP::TopResultFrame("TopVisionA", UnitOf('A', i), binOf(i, 0) - 100) +
                        VP::TopResultFrame("TopVisionB", UnitOf('B', i), binOf(i, 1) - 100) +
                        VP::FiveSResultFrame(binOf(i, 2) - 100)));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return answered(true); }, 10s));
        for (int n = 0; n < 3; ++n) ASSERT_EQ(Get(kCameras[n].word), binOf(i, n)) << n;

        for (const Camera& c : kCameras) SetBit(c.eov, false);
        ASSERT_TRUE(whileHeld([&] { return answered(false); }))
            << "the hand-over waited for the GUI thread at the end of vision";
    }
    ASSERT_TRUE(kvtest::SpinUntil(
        [this] {
            for (int job : {5, 36, 46, 47, 48})
                if (thread_->IsJobActive(job) && thread_->JobStep(job) != 1) return false;
            return !vision_->ResultReady(VisionStation::TopVisionA);
        },
        10s));
    // Before the thread ends: Qt ends its record of a thread under a lock of its own.
    const std::vector<std::string> takes =
        recorder ? recorder->Takes() : std::vector<std::string>{};
    EXPECT_TRUE(takes.empty()) << takes.size() << " plain locks, the first: " << takes.front();
    thread_->Terminate();
    std::printf("longest time between two passes while the GUI thread was busy: %.1f ms\n",
                std::chrono::duration<double, std::milli>(longest).count());
    EXPECT_TRUE(lines_.empty()) << lines_.front().text;
    EXPECT_TRUE(visionErrors_.empty()) << visionErrors_.front();
    for (int n : {2, 5, 4, 6}) {
        const auto ids = Bodies(n, "SETSTR  ");
        ASSERT_EQ(ids.size(), size_t(kUnits)) << n;
        const char side = n == 2 || n == 5 ? 'A' : 'B';
        for (int k = kPosition[n]; k < kUnits; ++k)
            ASSERT_NE(ids[size_t(k)].find("<Var Name=\"Tr_DEVICE_DMC\" Value=\"" +
                                          UnitOf(side, k - kPosition[n]) + "\" />"),
                      std::string::npos)
                << n << " index " << k << ": " << ids[size_t(k)];
    }
}

// A unit's results already on the link's socket when the GUI thread, busy since before the unit's
// index, comes free: it finds the socket and the calls the hand-over posted (the last unit's
// results taken, the stations' indexes) ready at once, and serves them in no set order. Each unit
// still gets its own result, and nothing is refused.
TEST_F(VisionExchange, AResultReadBeforeTheGuiThreadRanItsUnitsIndexIsStillThatUnits)
{
    using namespace std::chrono_literals;
    using VP = visionpcsim::VisionPC;
    const auto binOf = [](int i, int camera) { return 100 + (3 * i + camera) % 26; };
    const auto answered = [this](bool on) {
        for (const Camera& c : kCameras)
            if (Bit(c.bit) != on) return false;
        return true;
    };
    struct Stop {
        tManageXmtTestResultWtPLC& thread;
        ~Stop() { thread.Terminate(); }
    } stop{*thread_};
    const int fd = int(vision_->Link.ClientSocket()->Socket()->Handle()->socketDescriptor());
    ASSERT_GE(fd, 0);
    const auto onTheSocket = [fd] {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
    };
    thread_->Resume();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("unit " + std::to_string(i));
        // The GUI thread runs nothing posted from the index until the results are on the socket.
        SetBit("DB53.DBX1.7", true);
        SetBit("DB53.DBX5.1", true);
        ASSERT_TRUE(
            kvtest::WhileHeld([this] { return Bit("DB52.DBX151.6") && Bit("DB52.DBX155.3"); }));
        SetBit("DB53.DBX5.1", false);
        ASSERT_TRUE(kvtest::WhileHeld([this] { return !Bit("DB52.DBX155.3"); }));
        for (const Camera& c : kCameras) SetBit(c.eov, true);
        ASSERT_TRUE(
            pc_.SendRaw(VP::TopResultFrame("TopVisionA", UnitOf('A', i), binOf(i, 0) - 100) +
                        VP::TopResultFrame("TopVisionB", UnitOf('B', i), binOf(i, 1) - 100) +
                        VP::FiveSResultFrame(binOf(i, 2) - 100)));
        ASSERT_TRUE(kvtest::WhileHeld(onTheSocket));

        ASSERT_TRUE(kvtest::SpinUntil([&] { return answered(true); }, 10s))
            << (visionErrors_.empty() ? "" : visionErrors_.back());
        for (int n = 0; n < 3; ++n) EXPECT_EQ(Get(kCameras[n].word), binOf(i, n)) << n;
        SetBit("DB53.DBX1.7", false);
        for (const Camera& c : kCameras) SetBit(c.eov, false);
        // Every job done with the unit, armed again for the next.
        ASSERT_TRUE(kvtest::SpinUntil(
            [&] {
                for (int job : {5, 36, 46, 47, 48})
                    if (thread_->IsJobActive(job) && thread_->JobStep(job) != 1) return false;
                return answered(false);
            },
            10s));
    }
    EXPECT_TRUE(visionErrors_.empty()) << visionErrors_.front();
}

}  // namespace

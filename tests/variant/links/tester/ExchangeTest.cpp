// The variant hand-over thread and the six TCP tester links against six tester simulators and
// the soft PLC laid out as the variant's: units through trigger, end of measurement, end of test
// and the bin results; a silent tester; the read event's parsing of replies.
#include "links/tester/HandOver.h"
#include "links/tester/TestTCPIP.h"

#include "core/GlobalVariable.h"
#include "core/HandoverHold.h"
#include "links/tester/CombineDatalogBinding.h"
#include "machinelog/MachineDatalog.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "sim/qmhost/QmHost.h"
#include "tests/support/FakeLinkTimer.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "sim/tcptester/TcpTester.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/variant/links/tester/SilentTester.h"
#include "tests/variant/links/tester/TesterLinkShared.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <atomic>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string kStx(1, '\x02'), kEtx(1, '\x03');

struct LogLine {
    ExchangeLine kind;
    std::string source, text;
};

class Exchange : public SoftPlcFixture {
protected:
    Exchange()
    {
        kvtest::ResetTesterLinkShared();
        TTestTCPIP::ActivateTesterFullTcpIpFeature = true;
        EXPECT_TRUE(db52_.Activate());
        EXPECT_TRUE(db53_.Activate());
        // The reader's stored switch of a fresh station is off; the machine's is on.
        db53_.Activated = true;
        for (int n = 1; n <= 6; ++n) {
            tcptester::Options o;
            o.port = 0;
            o.binSequence = {n, 10 + n, 20 + n};
            testers_[size_t(n - 1)] = std::make_unique<tcptester::TcpTester>(o);
            std::string error;
            EXPECT_TRUE(testers_[size_t(n - 1)]->Start(&error)) << error;
        }
        thread_ = std::make_unique<tManageXmtTestResultWtPLC>(nullptr, &db53_, &db52_, true);
        thread_->ActivateTesterFullTcpIpFeature = true;
        thread_->Links.Line = [this](ExchangeLine kind, const AnsiString& s, const AnsiString& t) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back({kind, s, t});
        };
        thread_->Links.StopRequest = [this] { ++stops_; };
        for (int n = 1; n <= 6; ++n) {
            auto link = std::make_unique<TTestTCPIP>(n, &db52_);
            link->IPPort = testers_[size_t(n - 1)]->Port();
            link->ConnectTester = true;
            link->OnBinResult = [this, n](int bin) {
                if (!thread_->StartTestResultExchange(n, bin, 0)) ++refused_;
            };
            link->OnEndOfMeasurement = [this](int s) { thread_->SignalEndOfMeasurement(s); };
            link->OnEndOfTest = [this](int s) { thread_->SignalEndOfTest(s); };
            link->OnTcpIpError = [this, n](const AnsiString& text) {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back({ExchangeLine::TcpIpError, "Tester" + std::to_string(n), text});
            };
            link->OnStopRequest = [this] { ++stops_; };
            thread_->Testers[size_t(n - 1)] = link.get();
            links_[size_t(n - 1)] = std::move(link);
        }
        thread_->ResetHandshake();
        HandoverHold = false;
    }
    ~Exchange() override
    {
        StopPlc();
        thread_.reset();
        HandoverHold = true;
        kvtest::ResetTesterLinkShared();
    }

    void ConnectAll()
    {
        for (auto& l : links_) l->Connect();
        ASSERT_TRUE(kvtest::SpinUntil([this] {
            for (auto& l : links_)
                if (!l->Connected) return false;
            return true;
        }));
    }
    // The hand-over passes and the soft PLC's scans on one thread, a scan after each pass and a
    // millisecond apart as the program's loop keeps them: the jobs' time-outs count passes, and a
    // PLC that a loaded test machine starves of its scans would time them out for no fault of
    // the exchange. The testers answer from their own threads in real time.
    void StartPlc()
    {
        plcThread_ = std::thread([this] {
            softplc::SoftPlc::RaiseScanThread();
            while (!plcStop_) {
                thread_->Pass();
                plc_.Scan();
                std::this_thread::sleep_for(1ms);
            }
            plcDone_ = true;
        });
    }
    // The passes hand the GUI thread their log lines: the events are dealt with until the loop
    // has ended and every line it handed is written.
    void StopPlc()
    {
        plcStop_ = true;
        if (!plcThread_.joinable()) return;
        EXPECT_TRUE(kvtest::SpinUntil(
            [this] { return plcDone_.load() && thread_->HandedCallsRun(); }, 60s));
        plcThread_.join();
    }
    // What each station did and the lines so far, for a failure's message.
    std::string Report()
    {
        std::string text = "passes " + std::to_string(thread_->Passes()) + "; units done:";
        const auto done = plc_.VariantUnitsDone();
        for (int n = 1; n <= 6; ++n) text += " " + std::to_string(done[size_t(n)]);
        text += "; results " + std::to_string(plc_.VariantResults().size()) + "; frames:";
        for (const auto& t : testers_) text += " " + std::to_string(t->FrameCount());
        for (const auto& l : Lines()) text += "\n" + l.source + ": " + l.text;
        return text;
    }
    // Tester 1's error lines (held by the hook too: the link outlives a test's body); the links
    // connected and the exchange running, with a reply wait long enough that only the exchange
    // ends a request.
    std::shared_ptr<std::vector<std::string>> RunWithTester1Lines()
    {
        TTestTCPIP::TCPMessageTimeout = 600000;
        const auto lines = std::make_shared<std::vector<std::string>>();
        links_[0]->OnErrorLine = [lines](const AnsiString&, const AnsiString& text) {
            lines->push_back(text);
        };
        ConnectAll();
        StartPlc();
        return lines;
    }
    std::vector<LogLine> Lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

    CPLCUserSettings db52_;
    CPLCReadDB53 db53_;
    std::array<std::unique_ptr<tcptester::TcpTester>, 6> testers_;
    std::array<std::unique_ptr<TTestTCPIP>, 6> links_;
    std::unique_ptr<tManageXmtTestResultWtPLC> thread_;
    std::thread plcThread_;
    std::atomic<bool> plcStop_{false}, plcDone_{false};
    std::atomic<int> refused_{0}, stops_{0};
    std::mutex mutex_;
    std::vector<LogLine> lines_;
};

TEST_F(Exchange, TenThousandUnitsThroughTriggerEndOfTestAndResultsReachThePlcAsTheTestersGaveThem)
{
    ConnectAll();
    constexpr int kPerStation = 1667;  // 10 002 units over the six stations
    StartPlc();
    // Each station on a road of its own: every unit's result is a unit the PLC sorts.
    for (int n = 1; n <= 6; ++n)
        Sim("UNITS " + std::to_string(kPerStation) + " " + std::to_string(n));
    ASSERT_TRUE(kvtest::SpinUntil(
        [this] {
            const auto done = plc_.VariantUnitsDone();
            for (int n = 1; n <= 6; ++n)
                if (done[size_t(n)] < kPerStation) return false;
            return true;
        },
        280s))
        << Report();
    StopPlc();
    thread_->Terminate();

    // Every tester's results, bin for bin, are what the PLC took from its station, in order.
    std::array<std::vector<int>, 7> taken;
    for (const auto& r : plc_.VariantResults()) taken[size_t(r.station)].push_back(r.bin);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("station " + std::to_string(n));
        ASSERT_EQ(int(taken[size_t(n)].size()), kPerStation);
        EXPECT_EQ(testers_[size_t(n - 1)]->Results(), kPerStation);
        const std::vector<int> sequence = {n, 10 + n, 20 + n};
        for (int k = 0; k < kPerStation; ++k)
            ASSERT_EQ(taken[size_t(n)][size_t(k)], sequence[size_t(k % 3)]) << "unit " << k;
        // One trigger and one data request per unit.
        int triggers = 0, requests = 0;
        for (const auto& f : testers_[size_t(n - 1)]->Frames()) {
            triggers += f.command == "TRG     ";
            requests += f.command == "DATA?   ";
        }
        EXPECT_EQ(triggers, kPerStation);
        EXPECT_EQ(requests, kPerStation);
    }
    EXPECT_EQ(refused_, 0);
    for (const auto& l : Lines())
        EXPECT_NE(l.kind, ExchangeLine::ProgramError) << l.source << l.text;
}

TEST_F(Exchange, ASilentTesterTimesOutWithItsStepTwoTextWhileTheOthersGoOn)
{
    ConnectAll();
    testers_[2]->SetAutoReply(false);  // B1 answers nothing
    StartPlc();
    for (int n = 1; n <= 6; ++n) Sim("UNITS 20 " + std::to_string(n));
    ASSERT_TRUE(kvtest::SpinUntil(
        [this] {
            const auto done = plc_.VariantUnitsDone();
            for (int n : {1, 2, 4, 5, 6})
                if (done[size_t(n)] < 20) return false;
            for (const auto& l : Lines())
                if (l.kind == ExchangeLine::Status && l.source == "Tester_ExBox3_Or_B1")
                    return true;
            return false;
        },
        60s))
        << Report();
    StopPlc();
    thread_->Terminate();
    EXPECT_EQ(plc_.VariantUnitsDone()[3], 0);
    std::vector<std::string> texts;
    for (const auto& l : Lines())
        if (l.source == "Tester_ExBox3_Or_B1") texts.push_back(l.text);
    ASSERT_EQ(texts.size(), 2u);  // the error window and the tester log
    EXPECT_EQ(texts[0],
              " Fail to exchange SOT signal with PLC (2. Kavron not receive SOT acknowledgement "
              "from tester, please perform stepper reference and check for Tester TCP connection "
              "status !), Timeout: 2300ms");
    EXPECT_TRUE(thread_->IsInhibited(42));
}

// Tester A1 sends five of its results again, late, each once its unit is long taken, and then
// one nobody asked for: each copy is refused with its line, and the PLC takes one result a unit,
// the bin the tester gave for it.
TEST_F(Exchange, ARepeatedOrUnaskedResultHandsThePlcNoUnitOfItsOwn)
{
    constexpr int kUnits = 30;
    // Held by the hook too: the link outlives this body.
    const auto lines = std::make_shared<std::vector<std::string>>();
    std::vector<std::string>& errorLines = *lines;
    links_[0]->OnErrorLine = [lines](const AnsiString&, const AnsiString& text) {
        lines->push_back(text);
    };
    ConnectAll();
    testers_[0]->SetRepeat(5);
    StartPlc();
    Sim("UNITS " + std::to_string(kUnits) + " 1");
    ASSERT_TRUE(kvtest::SpinUntil([this] { return plc_.VariantUnitsDone()[1] >= kUnits; }, 60s))
        << Report();
    ASSERT_EQ(testers_[0]->Repeated(), 5);
    // The last unit's job over, so a result taken now would be handed over as a unit of its own.
    ASSERT_TRUE(kvtest::SpinUntil([this] { return !thread_->IsJobActive(1); }, 10s)) << Report();
    ASSERT_TRUE(testers_[0]->SendRaw(testers_[0]->Data(99)));
    EXPECT_TRUE(kvtest::SpinUntil([&] { return errorLines.size() >= 6; }, 10s))
        << errorLines.size() << " lines; " << Report();
    // A result taken would have armed station 1's result job as its handler returned.
    EXPECT_FALSE(thread_->IsJobActive(1));
    EXPECT_EQ(refused_, 0);
    StopPlc();
    thread_->Terminate();

    std::vector<int> taken;
    for (const auto& r : plc_.VariantResults()) {
        EXPECT_EQ(r.station, 1);
        taken.push_back(r.bin);
    }
    ASSERT_EQ(int(taken.size()), kUnits) << Report();
    EXPECT_EQ(testers_[0]->Results(), kUnits);
    const std::vector<int> sequence = {1, 11, 21};
    for (int k = 0; k < kUnits; ++k)
        EXPECT_EQ(taken[size_t(k)], sequence[size_t(k % 3)]) << "unit " << k;
    EXPECT_EQ(links_[0]->GetResultBin(0), sequence[size_t(kUnits - 1) % 3]);
    ASSERT_EQ(errorLines.size(), 6u);
    for (const std::string& line : errorLines)
        EXPECT_EQ(
            line.rfind("Info Bin reply without a data request refused: " + kStx + "ZT01.000", 0),
            0u)
            << line;
    EXPECT_NE(errorLines.back().find("<Info Bin=\"99\" />"), std::string::npos)
        << errorLines.back();
}

// Data requests with no trigger between, as the I/O end of test sends them: the tester's late
// copy of unit 2's result comes while unit 3's request waits. The copy is refused with its line
// and leaves the request to its own answer: the PLC takes one result for each request, the bin
// the tester gave for that unit.
TEST_F(Exchange, ATestersLateCopyOfAResultLeavesTheNextRequestToItsOwnAnswer)
{
    const auto lines = std::make_shared<std::vector<std::string>>();
    links_[0]->OnErrorLine = [lines](const AnsiString&, const AnsiString& text) {
        lines->push_back(text);
    };
    ConnectAll();
    StartPlc();
    // One request, its result at the PLC and the result's exchange over.
    const auto unit = [&](size_t n) {
        ASSERT_TRUE(links_[0]->SendDataRequest());
        ASSERT_TRUE(kvtest::SpinUntil(
            [&] { return plc_.VariantResults().size() >= n && !thread_->IsJobActive(1); }, 10s))
            << Report();
    };
    unit(1);
    testers_[0]->SetRepeat(1);
    unit(2);
    unit(3);
    ASSERT_EQ(testers_[0]->Repeated(), 1);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !lines->empty(); }, 10s)) << Report();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !thread_->IsJobActive(1); }, 10s)) << Report();
    StopPlc();
    thread_->Terminate();

    std::vector<int> bins;
    for (const auto& r : plc_.VariantResults()) bins.push_back(r.bin);
    EXPECT_EQ(bins, (std::vector<int>{1, 11, 21})) << Report();
    EXPECT_EQ(refused_, 0);
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ(lines->front().rfind("Info Bin reply repeated, refused: " + kStx + "ZT01.000", 0), 0u)
        << lines->front();
    EXPECT_NE(lines->front().find("<Info Bin=\"11\" />"), std::string::npos) << lines->front();
}

// The reply wait (1000 ms in the field, 100 ms here) often ends before a tester's result comes.
// A result that comes after it, and one in two pieces with the wait ending between them, are each
// the unit's result: the PLC takes them and nothing is refused.
TEST_F(Exchange, ASlowOrSplitResultIsTheUnitsResult)
{
    const auto lines = std::make_shared<std::vector<std::string>>();
    links_[0]->OnErrorLine = [lines](const AnsiString&, const AnsiString& text) {
        lines->push_back(text);
    };
    TTestTCPIP::TCPMessageTimeout = 100;
    ConnectAll();
    StartPlc();
    TTestTCPIP& link = *links_[0];
    tcptester::TcpTester& tester = *testers_[0];
    tester.SetAutoReply(false);

    ASSERT_TRUE(link.SendDataRequest());
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester.FrameCount() >= 1; }));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !link.AwaitingReply.load(); }));
    ASSERT_TRUE(tester.SendRaw(tester.Data(7)));
    ASSERT_TRUE(kvtest::SpinUntil(
        [&] { return plc_.VariantResults().size() >= 1 && !thread_->IsJobActive(1); }, 10s))
        << Report();

    const std::string reply = tester.Data(8);
    ASSERT_TRUE(link.SendDataRequest());
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester.FrameCount() >= 2; }));
    ASSERT_TRUE(tester.SendRaw(reply.substr(0, reply.size() / 2)));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !link.AccumulatedText().empty(); }));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !link.AwaitingReply.load(); }));
    ASSERT_TRUE(tester.SendRaw(reply.substr(reply.size() / 2)));
    ASSERT_TRUE(kvtest::SpinUntil(
        [&] { return plc_.VariantResults().size() >= 2 && !thread_->IsJobActive(1); }, 10s))
        << Report();
    StopPlc();
    thread_->Terminate();

    std::vector<int> bins;
    for (const auto& r : plc_.VariantResults()) bins.push_back(r.bin);
    EXPECT_EQ(bins, (std::vector<int>{7, 8})) << Report();
    EXPECT_TRUE(lines->empty()) << lines->front();
    EXPECT_EQ(refused_, 0);
}

// A data request the exchange gave up on (the table index, which comes without the unit's result
// only once the PLC has given the unit up, or the stepper reference's steps on the links and the
// hand-over) is no longer outstanding: the tester's late answer to it is refused with its line
// and hands the PLC no unit of its own.
TEST_F(Exchange, ADataRequestGivenUpTakesNoLateAnswer)
{
    struct Case {
        const char* name;
        std::function<void()> giveUp;  // ends the exchange of the dropped request
    };
    const Case cases[] = {
        {"the table index",
         [this] {
             const size_t answered = LogCount("ANSWERED INDEX");
             Sim("SIGNAL INDEX");
             ASSERT_TRUE(
                 kvtest::SpinUntil([&] { return LogCount("ANSWERED INDEX") > answered; }, 10s))
                 << Report();
         }},
        {"the stepper reference",
         [this] {
             for (auto& l : links_)
                 if (l->ConnectTester) {
                     l->ClearAllRequestFlags();
                     l->ClearReceiveBuffer();
                 }
             thread_->ResetHandshake();
         }},
    };
    const auto lines = RunWithTester1Lines();
    size_t results = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines->clear();
        ASSERT_TRUE(links_[0]->SendDataRequest());
        ++results;
        ASSERT_TRUE(kvtest::SpinUntil(
            [&] { return plc_.VariantResults().size() >= results && !thread_->IsJobActive(1); },
            10s))
            << Report();
        testers_[0]->SetDrop(1);
        const size_t frames = testers_[0]->FrameCount();
        ASSERT_TRUE(links_[0]->SendDataRequest());
        ASSERT_TRUE(kvtest::SpinUntil([&] { return testers_[0]->FrameCount() > frames; }));
        ASSERT_NO_FATAL_FAILURE(c.giveUp());
        ASSERT_TRUE(testers_[0]->SendRaw(testers_[0]->Data(77)));
        EXPECT_TRUE(kvtest::SpinUntil([&] { return !lines->empty(); }, 10s)) << Report();
        EXPECT_FALSE(thread_->IsJobActive(1));
        ASSERT_EQ(lines->size(), 1u);
        EXPECT_EQ(lines->front().rfind("Info Bin reply without a data request refused: " + kStx, 0),
                  0u)
            << lines->front();
    }
    StopPlc();
    thread_->Terminate();
    std::vector<int> bins;
    for (const auto& r : plc_.VariantResults()) bins.push_back(r.bin);
    EXPECT_EQ(bins, (std::vector<int>{1, 21})) << Report();
    EXPECT_EQ(refused_, 0);
}

// The tester leaves one data request unanswered and answers the next, with nothing between that
// gives the first up: a DATA reply that comes after is no answer to either, as in the primary.
TEST_F(Exchange, AReplyAfterTheNextRequestWasAnsweredIsNoResult)
{
    const auto lines = RunWithTester1Lines();
    testers_[0]->SetDrop(1);
    ASSERT_TRUE(links_[0]->SendDataRequest());
    ASSERT_TRUE(kvtest::SpinUntil([&] { return testers_[0]->FrameCount() >= 1; }));
    ASSERT_TRUE(links_[0]->SendDataRequest());
    ASSERT_TRUE(kvtest::SpinUntil(
        [&] { return plc_.VariantResults().size() >= 1 && !thread_->IsJobActive(1); }, 10s))
        << Report();
    ASSERT_TRUE(testers_[0]->SendRaw(testers_[0]->Data(77)));
    EXPECT_TRUE(kvtest::SpinUntil([&] { return !lines->empty(); }, 10s)) << Report();
    EXPECT_FALSE(thread_->IsJobActive(1));
    StopPlc();
    thread_->Terminate();
    std::vector<int> bins;
    for (const auto& r : plc_.VariantResults()) bins.push_back(r.bin);
    // The dropped request took 1 from the tester's sequence; 11 answered the second.
    EXPECT_EQ(bins, std::vector<int>{11}) << Report();
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ(lines->front().rfind("Info Bin reply without a data request refused: " + kStx, 0), 0u)
        << lines->front();
}

// The TCP tester's answer to one unit's data request under each fault a tester shows, then the
// next unit answered as it should be, as in the primary's table. Each unit gets its own bin or
// none, never another's, nothing reaches the PLC twice, and the next unit takes its own answer
// (no cascade). Unit n's own bin is 20 + n.
TEST_F(Exchange, EachTcpTesterFaultCostsAtMostItsOwnUnit)
{
    const auto lines = RunWithTester1Lines();
    // Short, so that a slow answer comes after the reply wait ended.
    TTestTCPIP::TCPMessageTimeout = 100;
    TTestTCPIP& link = *links_[0];
    tcptester::TcpTester& tester = *testers_[0];
    tester.SetAutoReply(false);
    const std::string unasked = "Info Bin reply without a data request refused: ";
    int unit = 0;
    size_t results = 0;
    const auto request = [&] {
        ++unit;
        const size_t frames = tester.FrameCount();
        ASSERT_TRUE(link.SendDataRequest());
        ASSERT_TRUE(kvtest::SpinUntil([&] { return tester.FrameCount() > frames; }));
    };
    const auto taken = [&] {
        ++results;
        ASSERT_TRUE(kvtest::SpinUntil(
            [&] { return plc_.VariantResults().size() >= results && !thread_->IsJobActive(1); },
            10s))
            << Report();
    };
    const auto linesWith = [&](const std::string& text) {
        int n = 0;
        for (const std::string& l : *lines) n += l.rfind(text, 0) == 0;
        return n;
    };
    // Sends bytes the link refuses with a line starting with `text`.
    const auto refused = [&](const std::string& bytes, const std::string& text) {
        const int before = linesWith(text);
        ASSERT_TRUE(tester.SendRaw(bytes));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return linesWith(text) > before; }, 3s))
            << text << (lines->empty() ? "" : " / " + lines->back());
        EXPECT_FALSE(thread_->IsJobActive(1));
    };
    const auto giveUp = [&] {  // the stepper reference
        for (auto& l : links_)
            if (l->ConnectTester) {
                l->ClearAllRequestFlags();
                l->ClearReceiveBuffer();
            }
        thread_->ResetHandshake();
    };
    const struct Row {
        const char* condition;
        std::function<void()> fault;  // on the unit's request, sent
        bool ownTaken;
        int told;  // lines the fault gives
    } rows[] = {
        {"the answer never comes", [&] { giveUp(); }, false, 0},
        {"the answer comes after the unit was given up",
         [&] {
             giveUp();
             refused(tester.Data(20 + unit), unasked);
         },
         false, 1},
        {"the answer comes twice",
         [&] {
             const std::string frame = tester.Data(20 + unit);
             ASSERT_TRUE(tester.SendRaw(frame));
             taken();
             // No request awaits it now: the link names it unasked.
             refused(frame, unasked);
         },
         true, 1},
        {"a burst of ten answers in one write",
         [&] {
             std::string burst;
             for (int n = 0; n < 10; ++n) burst += tester.Data(20 + unit);
             refused(burst, "Tester raw data contain more than 5 replies!");
             giveUp();
         },
         false, 1},
        {"the answer split across reads",
         [&] {
             const std::string frame = tester.Data(20 + unit);
             ASSERT_TRUE(tester.SendRaw(frame.substr(0, frame.size() / 2)));
             ASSERT_TRUE(kvtest::SpinUntil([&] { return !link.AccumulatedText().empty(); }));
             ASSERT_TRUE(tester.SendRaw(frame.substr(frame.size() / 2)));
             taken();
         },
         true, 0},
        {"a slow answer, after the reply wait ended",
         [&] {
             ASSERT_TRUE(kvtest::SpinUntil([&] { return !link.AwaitingReply.load(); }));
             ASSERT_TRUE(tester.SendRaw(tester.Data(20 + unit)));
             taken();
         },
         true, 0},
    };
    std::vector<int> expected;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.condition);
        lines->clear();
        ASSERT_NO_FATAL_FAILURE(request());
        if (row.ownTaken) expected.push_back(20 + unit);
        ASSERT_NO_FATAL_FAILURE(row.fault());
        ASSERT_NO_FATAL_FAILURE(request());
        expected.push_back(20 + unit);
        ASSERT_TRUE(tester.SendRaw(tester.Data(20 + unit)));
        ASSERT_NO_FATAL_FAILURE(taken());
        std::vector<int> bins;
        for (const auto& r : plc_.VariantResults()) bins.push_back(r.bin);
        EXPECT_EQ(bins, expected) << Report();
        EXPECT_EQ(int(lines->size()), row.told) << Report();
    }
    StopPlc();
    thread_->Terminate();
    EXPECT_EQ(refused_, 0);
}

// A burst of whole frames the link knows nothing of, many to a read: each message that holds
// more of them than the link takes is given up at its last ETX, and the units tested after the
// burst are answered as if it had not come.
TEST_F(Exchange, AfterABurstOfUnknownFramesTheNextUnitsAreTested)
{
    constexpr int kUnits = 5;
    // Every message the link reads whole is a diagnostic line: the burst is read once its last
    // frame ends one. Held by the hook too: the link outlives this body.
    const auto burstRead = std::make_shared<std::atomic<bool>>(false);
    ConnectAll();
    std::string burst;
    for (int i = 0; i < 20000; ++i) burst += testers_[0]->ReplyFrame("HELLO   ", "");
    const std::string last = testers_[0]->ReplyFrame("HELLO   ", "");
    links_[0]->OnDiagnosticLine = [burstRead, last](const AnsiString&, const AnsiString& text) {
        if (text.size() >= last.size() &&
            text.compare(text.size() - last.size(), last.size(), last) == 0)
            *burstRead = true;
    };
    ASSERT_TRUE(testers_[0]->SendRaw(burst + last));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return burstRead->load(); }, 20s));
    StartPlc();
    Sim("UNITS " + std::to_string(kUnits) + " 1");
    EXPECT_TRUE(kvtest::SpinUntil([this] { return plc_.VariantUnitsDone()[1] >= kUnits; }, 30s))
        << Report();
    StopPlc();
    thread_->Terminate();
    EXPECT_EQ(testers_[0]->Results(), kUnits);
    EXPECT_EQ(int(plc_.VariantResults().size()), kUnits) << Report();
    int tooMany = 0;
    for (const auto& l : Lines()) {
        EXPECT_EQ(l.text.find("Fail to exchange SOT signal"), std::string::npos) << l.text;
        if (l.kind == ExchangeLine::TcpIpError &&
            l.text == "Tester raw data contain more than 5 replies !")
            ++tooMany;
    }
    EXPECT_LE(tooMany, 1) << "a run of faults is told once";
}

// ---- The QM combine datalog's station records from the table and turret indexes ----

// The exchange above with the QM host's combine-datalog channel on, bound as the program binds
// it: each table index reports the four top-vision reject stations of table drives A1 and B1,
// each turret index the sort-bin and 5S-vision stations, every record acknowledged by the host
// before the next.
class CombineExchange : public Exchange {
protected:
    CombineExchange()
        : host_("127.0.0.1", 0, 0),
          tableA1_("TableDriveA1"),
          tableB1_("TableDriveB1"),
          turret_("TurretA1")
    {
        std::string error;
        EXPECT_TRUE(host_.Start(&error)) << error;
        globals_.ChipType = "CHIP-A";
        // Each station at a position of its own; the report takes the unit one position on.
        tableA1_.TopVisionRejectBinPosition = 2;
        tableA1_.TopVisionRejectBin2Position = 4;
        tableB1_.TopVisionRejectBinPosition = 6;
        tableB1_.TopVisionRejectBin2Position = 8;
        turret_.SorterBinPosition = 10;
        turret_.Vision5SRejectPosition = 12;
        for (int p = 0; p < CMachineDatalog::kPositions; ++p) {
            tableA1_.Records[size_t(p)].VisionStation = "A1@" + std::to_string(p);
            tableB1_.Records[size_t(p)].VisionStation = "B1@" + std::to_string(p);
            turret_.Records[size_t(p)].VisionStation = "T@" + std::to_string(p);
        }
        TQMCombineLinks l;
        l.TableDriveA1 = [this] { return &tableA1_; };
        l.TableDriveB1 = [this] { return &tableB1_; };
        l.TurretA1 = [this] { return &turret_; };
        l.PositionFlag = [this](int drive, std::uint16_t n) {
            return absent_[size_t(drive)] == int(n) ? 0 : 1;
        };
        link_ = std::make_unique<TQMCombineDatalogTCPIP>("QMCombineDatalog", &globals_, l,
                                                         std::make_unique<kvtest::FakeLinkTimer>());
        link_->SetPortNo(host_.DatalogPort());
        link_->Activate = true;
        link_->ActivateMainTurnerStationIDAssignment = true;  // a reply channel per drive
        BindCombineDatalog(thread_->Links, [this] { return link_.get(); });
        thread_->Links.MachineType = [] { return 1; };  // both table drives
        link_->Connect();
        EXPECT_TRUE(
            kvtest::SpinUntil([this] { return link_->Connected && host_.Datalog().HasClient(); }));
    }
    ~CombineExchange() override
    {
        StopPlc();
        thread_.reset();
        link_.reset();
    }

    // One table index and one turret index, as the machine turns both together; true once both
    // datalog jobs let the soft PLC go on, the host holds `records` and both index handshakes
    // are over (the acknowledgements 151.6 and 155.3 down again): a PLC gives its next index
    // only then, and one given earlier is taken by the index job still ending.
    bool Index(size_t records)
    {
        Sim("SIGNAL INDEX");
        Set("DB53.DBX5.1", 1);
        if (!kvtest::SpinUntil([this] { return Get("DB52.DBX155.3") == 1; }, 10s)) return false;
        Set("DB53.DBX5.1", 0);
        return kvtest::SpinUntil(
            [&] {
                return host_.RecordCount() >= records && Get("DB53.DBX1.7") == 0 &&
                       Get("DB52.DBX152.7") == 0 && Get("DB52.DBX155.6") == 0 &&
                       Get("DB52.DBX151.6") == 0 && Get("DB52.DBX155.3") == 0 &&
                       !thread_->IsJobActive(10) && !thread_->IsJobActive(39);
            },
            10s);
    }

    // The first station id of every record the host holds.
    std::multiset<std::string> FirstStations() const
    {
        std::multiset<std::string> ids;
        for (const auto& r : host_.Records()) ids.insert(r.stations.empty() ? "" : r.stations[0]);
        return ids;
    }

    qmhostsim::QmHost host_;
    TGlobalVariable globals_;
    CMachineDatalog tableA1_, tableB1_, turret_;
    std::array<std::atomic<int>, 3> absent_{-1, -1, -1};  // a position without a unit, per drive
    std::unique_ptr<TQMCombineDatalogTCPIP> link_;
};

TEST_F(CombineExchange, AThousandUnitsInAutoGiveSixStationRecordsEachAllParsedAndAcknowledged)
{
    ConnectAll();
    constexpr int kUnits = 1000;
    StartPlc();
    // As the machine runs: the six stations test their units while the table stands, then the
    // table and the turret index.
    for (int u = 1; u <= kUnits; ++u) {
        for (int n = 1; n <= 6; ++n) Sim("UNITS 1 " + std::to_string(n));
        ASSERT_TRUE(kvtest::SpinUntil(
            [&] {
                const auto done = plc_.VariantUnitsDone();
                for (int n = 1; n <= 6; ++n)
                    if (done[size_t(n)] < u) return false;
                return true;
            },
            10s))
            << "unit " << u << ": " << Report();
        ASSERT_TRUE(Index(size_t(6 * u))) << "unit " << u << ": " << Report();
    }
    StopPlc();
    thread_->Terminate();

    const std::vector<qmhostsim::Record> all = host_.Records();
    ASSERT_EQ(all.size(), size_t(6 * kUnits));
    EXPECT_EQ(host_.Unparsed(), 0u);
    EXPECT_EQ(host_.Answered(), size_t(6 * kUnits));
    // The table drive's four, then the turret's two, each from the unit one position past its
    // station; the turret's records interleave with the table's, each in its own order.
    std::vector<std::string> table, turret;
    for (const auto& r : all) {
        ASSERT_TRUE(r.parsed) << r.fault;
        ASSERT_FALSE(r.stations.empty());
        (r.tableNo == "2" ? turret : table).push_back(r.tableNo + " " + r.stations[0]);
    }
    ASSERT_EQ(table.size(), size_t(4 * kUnits));
    ASSERT_EQ(turret.size(), size_t(2 * kUnits));
    for (int u = 0; u < kUnits; ++u) {
        ASSERT_EQ(table[size_t(4 * u)], "1 A1@3") << "unit " << u;
        ASSERT_EQ(table[size_t(4 * u + 1)], "1 A1@5") << "unit " << u;
        ASSERT_EQ(table[size_t(4 * u + 2)], "3 B1@7") << "unit " << u;
        ASSERT_EQ(table[size_t(4 * u + 3)], "3 B1@9") << "unit " << u;
        ASSERT_EQ(turret[size_t(2 * u)], "2 T@11") << "unit " << u;
        ASSERT_EQ(turret[size_t(2 * u + 1)], "2 T@13") << "unit " << u;
    }
    // Every ACK was consumed: nothing is left pending or acknowledged on either channel.
    EXPECT_FALSE(link_->TableReplyPending || link_->TableAckReceived);
    EXPECT_FALSE(link_->TurretReplyPending || link_->TurretAckReceived);
    for (const auto& l : Lines()) {
        EXPECT_NE(l.kind, ExchangeLine::ProgramError) << l.source << l.text;
        EXPECT_NE(l.kind, ExchangeLine::TcpIpError) << l.source << l.text;
    }
    EXPECT_EQ(refused_, 0);
    EXPECT_EQ(plc_.VariantResults().size(), size_t(6 * kUnits));
}

TEST_F(CombineExchange, AStationWithoutAUnitSendsNothingAndTheJobGoesOn)
{
    ConnectAll();
    absent_[0] = 5;   // table drive A1's second reject station
    absent_[2] = 11;  // the sort-bin station
    StartPlc();
    ASSERT_TRUE(Index(4)) << Report();
    ASSERT_TRUE(Index(8)) << Report();
    StopPlc();
    thread_->Terminate();
    EXPECT_EQ(FirstStations(), (std::multiset<std::string>{"A1@3", "A1@3", "B1@7", "B1@7", "B1@9",
                                                           "B1@9", "T@13", "T@13"}));
    for (const auto& l : Lines()) EXPECT_NE(l.kind, ExchangeLine::TcpIpError) << l.text;
}

TEST_F(CombineExchange, OnMachineTypeZeroTheTableDriveSendsItsFirstTwoStationsOnly)
{
    thread_->Links.MachineType = [] { return 0; };  // table drive A1 only
    ConnectAll();
    StartPlc();
    ASSERT_TRUE(Index(4)) << Report();
    ASSERT_TRUE(Index(8)) << Report();
    StopPlc();
    thread_->Terminate();
    EXPECT_EQ(FirstStations(), (std::multiset<std::string>{"A1@3", "A1@3", "A1@5", "A1@5", "T@11",
                                                           "T@11", "T@13", "T@13"}));
    for (const auto& l : Lines()) EXPECT_NE(l.kind, ExchangeLine::TcpIpError) << l.text;
}

// A combined-datalog record counts only on its own acknowledgement. The host leaves the table
// drive's first record unanswered, its job fails at its time-out, and then the host's ACK for that
// record comes late. The next index's first record is not taken as acknowledged by it: its job
// waits at that record until the record's own ACK comes, and then sends the rest.
TEST_F(CombineExchange, ALateAcknowledgementAnswersNoRecordSentAfterIt)
{
    ConnectAll();
    StartPlc();
    const auto failures = [&] {
        int n = 0;
        for (const auto& l : Lines())
            n += l.kind == ExchangeLine::TcpIpError && l.source == "TableDrive" &&
                 l.text.rfind(" Fail to send datalog to QM (", 0) == 0;
        return n;
    };
    // The table index alone, and its datalog job ended with its lines written.
    const auto ended = [&](size_t answered) {
        return kvtest::SpinUntil(
            [&] {
                return LogCount("ANSWERED INDEX") > answered && Get("DB53.DBX1.7") == 0 &&
                       !thread_->IsJobActive(10) && thread_->HandedCallsRun();
            },
            20s);
    };
    host_.ScriptDatalog({qmhostsim::Verdict::Silent});
    size_t answered = LogCount("ANSWERED INDEX");
    Sim("SIGNAL INDEX");
    ASSERT_TRUE(ended(answered)) << Report();
    ASSERT_EQ(failures(), 1) << Report();
    const size_t records = host_.RecordCount();
    const std::string ack = kStx + "ACK;1" + kEtx;
    ASSERT_TRUE(host_.Datalog().Send(ack));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->TableAckReceived.load(); }));

    host_.ScriptDatalog({qmhostsim::Verdict::Silent});
    answered = LogCount("ANSWERED INDEX");
    Sim("SIGNAL INDEX");
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.RecordCount() == records + 1; }, 10s))
        << Report();
    // Passes enough for a job that took the old ACK to have sent its next record.
    const auto passes = thread_->Passes();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return thread_->Passes() > passes + 200; }, 10s));
    EXPECT_EQ(host_.RecordCount(), records + 1) << Report();
    EXPECT_TRUE(thread_->IsJobActive(10));
    ASSERT_TRUE(host_.Datalog().Send(ack));
    ASSERT_TRUE(ended(answered)) << Report();
    EXPECT_EQ(host_.RecordCount(), records + 4) << Report();
    EXPECT_EQ(failures(), 1) << Report();
    StopPlc();
    thread_->Terminate();
}

// ---- The read event, fed as the socket hands it over ----

class ReadEvent : public ::testing::Test {
protected:
    ReadEvent() : link_(1)
    {
        kvtest::ResetTesterLinkShared();
        link_.OnBinResult = [this](int bin) { bins_.push_back(bin); };
        link_.OnTcpIpError = [this](const AnsiString& text) { errors_.push_back(text); };
        link_.OnEndOfTest = [this](int n) { eots_.push_back(n); };
    }
    ~ReadEvent() override { kvtest::ResetTesterLinkShared(); }
    void Feed(const std::string& bytes) { link_.Receive(bytes.data(), int(bytes.size())); }
    static std::string Frame(const std::string& command8, const std::string& body = "")
    {
        return kStx + "ZT01.000123456789000001CDQM0001 " + command8 + body + kEtx;
    }
    // The link connected to a tester that answers nothing by itself, so a reply fed after a
    // data request is the answer to it.
    void ConnectToSilentTester()
    {
        tester_ = kvtest::StartSilentTester();
        link_.IPPort = tester_->Port();
        ASSERT_TRUE(kvtest::ConnectBothEnds(link_, *tester_));
    }
    std::unique_ptr<tcptester::TcpTester> tester_;
    TTestTCPIP link_;
    std::vector<int> bins_;
    std::vector<std::string> errors_;
    std::vector<int> eots_;
};

TEST_F(ReadEvent, InfoBinValuesAsTheTesterMayGiveThem)
{
    struct Case {
        const char* value;
        int bin;
        const char* error;  // "" none
    } cases[] = {
        {"98765", 98765, ""},
        {"7", 7, ""},
        {"4a", 0, ""},
        {"-5", 0, ""},  // no sign: the soft PLC has no bin below 0
        {" 12", 0, ""},
        {"", 0, "Tester1, No Info Bin Data Found !"},
        {"123456", 0, "Tester1, Test Bin Result Out Of Digit Precision Range (XXXXX) !"},
    };
    ASSERT_NO_FATAL_FAILURE(ConnectToSilentTester());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        bins_.clear();
        errors_.clear();
        ASSERT_TRUE(link_.SendDataRequest());
        Feed(Frame("DATA    ", "<Data><Info Bin=\"" + std::string(c.value) + "\" /></Data>"));
        ASSERT_EQ(bins_.size(), 1u);
        EXPECT_EQ(bins_[0], c.bin);
        EXPECT_EQ(link_.GetResultBin(0), c.bin);
        if (*c.error) {
            ASSERT_EQ(errors_.size(), 1u);
            EXPECT_EQ(errors_[0], c.error);
        } else {
            EXPECT_TRUE(errors_.empty());
        }
    }
    // A reply that ends before the value's closing quote is not read past its end.
    int bin = -1;
    EXPECT_EQ(TTestTCPIP::ParseInfoBin("xx Info Bin=\"12", bin), TTestTCPIP::InfoBin::kOutOfRange);
    EXPECT_EQ(bin, 0);
}

TEST_F(ReadEvent, SplitGluedAndTooManyFrames)
{
    // An ACK split over two reads: the first only gathers.
    link_.SetStrPending = true;
    const std::string ack = Frame("ACK     ");
    Feed(ack.substr(0, 10));
    EXPECT_FALSE(link_.SetStrAckReceived);
    EXPECT_EQ(link_.ReadEventCount(), 1);
    Feed(ack.substr(10));
    EXPECT_TRUE(link_.SetStrAckReceived);
    EXPECT_EQ(link_.ReadEventCount(), 0);

    // Six frames at once: none acted on, the error reported, none kept.
    const std::string data = Frame("DATA    ", "<Info Bin=\"3\" />");
    std::string six;
    for (int i = 0; i < 6; ++i) six += data;
    Feed(six);
    EXPECT_TRUE(bins_.empty());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "Tester raw data contain more than 5 replies !");
    // The message is given up at its last ETX: the next read is a message of its own.
    EXPECT_EQ(link_.AccumulatedText(), "");
    EXPECT_EQ(link_.ReadEventCount(), 0);

    // A reply holding both ACK and Info Bin is an ACK only.
    link_.ResetReceiveState();
    Feed(kStx + "ZT01.000123456789000001CDQM0001 ACK     <Info Bin=\"3\" />" + kEtx);
    EXPECT_TRUE(bins_.empty());

    // A first read that does not begin with STX.
    errors_.clear();
    Feed("x" + data);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "Tester received raw data dont begin with STX !");
}

// A connection lost in the middle of a reply takes that half with it: the new connection's first
// reply is read as it stands, not glued behind the old half (whose bin it would then give), and a
// frame that begins before the held one ended gives that one up the same way.
TEST_F(ReadEvent, AHalfFrameEndsWithItsConnection)
{
    ASSERT_NO_FATAL_FAILURE(ConnectToSilentTester());
    const std::string old = tester_->Data(5);
    const std::string half = old.substr(0, old.find("\" />") + 1);  // up to the bin's quote
    ASSERT_TRUE(link_.SendDataRequest());
    ASSERT_TRUE(tester_->SendRaw(half));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_.ReadEventCount() == 1; }));
    tester_->Disconnect();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !link_.Connected.load(); }));
    EXPECT_EQ(link_.AccumulatedText(), "");
    ASSERT_TRUE(kvtest::ConnectBothEnds(link_, *tester_));
    ASSERT_TRUE(link_.SendDataRequest());
    ASSERT_TRUE(tester_->SendRaw(tester_->Data(7)));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !bins_.empty(); }));
    EXPECT_EQ(bins_, std::vector<int>{7});
    EXPECT_TRUE(errors_.empty());

    // Within one connection: the half, then a whole reply.
    bins_.clear();
    ASSERT_TRUE(link_.SendDataRequest());
    Feed(half);
    Feed(tester_->Data(8));
    EXPECT_EQ(bins_, std::vector<int>{8});
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0],
              "Tester raw data incomplete after maximum recursive loop (64) or no ETX!");
}

TEST_F(ReadEvent, EndOfTestCountsOnlyInTheFullTcpModeAndAnErrorReplyStopsTheMachine)
{
    Feed(Frame("EOT     "));
    EXPECT_TRUE(eots_.empty());
    TTestTCPIP::ActivateTesterFullTcpIpFeature = true;
    Feed(Frame("EOT     "));
    EXPECT_EQ(eots_, std::vector<int>{1});

    const std::string error = Frame("ERROR    ", "<Error Text=\"jam\" />");
    Feed(error);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "Error: " + error);
}

TEST_F(ReadEvent, RequestsWhileNotConnectedAreNotSentAndLeaveTheirFlagsClear)
{
    EXPECT_FALSE(link_.SendSetVarFTBin(3));
    EXPECT_EQ(link_.GetLastSetVarRequest(), "");
    EXPECT_FALSE(link_.SetVarPending);
    EXPECT_FALSE(link_.SetVarSent);
    EXPECT_FALSE(link_.SendTrigger());
    EXPECT_FALSE(link_.TriggerSent);
}

TEST_F(ReadEvent, UnitIDsWithFrameCharactersAreRefused)
{
    for (const char* id : {"AB\x03"
                           "CD",
                           "AB\x02", "A\"B", "A<B>", "A&B", "A\rB"})
        EXPECT_FALSE(TTestTCPIP::IsSendableUnitID(id)) << id;
    EXPECT_TRUE(TTestTCPIP::IsSendableUnitID("LOT12-0001_A.7"));
    std::vector<std::string> refusals;
    link_.OnErrorLine = [&](const AnsiString&, const AnsiString& text) {
        refusals.push_back(text);
    };
    EXPECT_FALSE(
        link_.SendSetStrUnitID("AB\x03"
                               "CD"));
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(link_.GetLastSetStrRequest(), "");
    EXPECT_FALSE(link_.SetStrSent);
}

TEST_F(ReadEvent, TheClamperMapCirculatesWithTheHistory)
{
    link_.ShiftResultHistory();
    EXPECT_EQ(link_.GetPositionSlot(0), 0);
    EXPECT_EQ(link_.GetPositionSlot(1), 40);
    EXPECT_EQ(link_.GetPositionSlot(2), 1);
    EXPECT_EQ(link_.GetPositionSlot(40), 39);
    for (int i = 1; i < 40; ++i) link_.ShiftResultHistory();
    for (int i = 0; i <= 40; ++i) EXPECT_EQ(link_.GetPositionSlot(i), i);
    EXPECT_EQ(TTestTCPIP::GetTesterCaption(0), "Tester X");
    EXPECT_EQ(TTestTCPIP::GetTesterCaption(5), "Tester A3");
}

}  // namespace

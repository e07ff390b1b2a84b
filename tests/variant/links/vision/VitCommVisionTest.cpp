// The variant's Vitrox vision link: commands that wait for their answer against the vision
// simulator, the waits' ends on a fake clock (10 s for a command, 20 s for the summary), the
// command refused while one waits, and the parser over every split of a stream.
#include "links/vision/VitCommVision.h"

#include "platform/rtl/Clock.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/Forms.h"
#include "sim/vision/VisionSim.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Every event of a link as one line, in order.
struct Recorder {
    std::vector<std::string> events;
    explicit Recorder(TVitCommVision& link)
    {
        auto status = [this](const char* name) {
            return [this, name](vcl::TObject*, bool ok) {
                events.push_back(std::string(name) + (ok ? " ok" : " ng"));
            };
        };
        auto text = [this](const char* name) {
            return [this, name](vcl::TObject*, const AnsiString& s) {
                events.push_back(std::string(name) + " " + s);
            };
        };
        link.OnReceivedLoadFileStatus = status("load");
        link.OnReceivedRunStatus = status("run");
        link.OnReceivedStopStatus = status("stop");
        link.OnReceivedNewLotStatus = status("new");
        link.OnReceivedEndLotStatus = status("end");
        link.OnInvalidMsg = text("invalid");
        link.OnReceivedSummary = text("summary");
        link.OnCommTimeout = [this](vcl::TObject*) { events.push_back("timeout"); };
    }
};

TEST(VariantVitCommVision, EveryReplyEveryChunkSize)
{
    struct Case {
        unsigned char expected;
        const char* waiting;  // the command frame waiting for its answer ("" none, "summary")
        std::string stream;
        std::vector<std::string> events;
        bool ackOk, ackNg;
    };
    const Case cases[] = {
        {TVitCommVision::ExpectCommand, "<NEW,L1,0,0>", "<NEWRP,NG>", {"new ng"}, false, true},
        {TVitCommVision::ExpectCommand, "<NEW,L1,0,0>", "<NEWRP,OK>", {"new ok"}, true, false},
        // The status alone decides: further fields do not matter.
        {TVitCommVision::ExpectCommand,
         "<LD,R1,0,>",
         "<LDRP,OK,T,extra>",
         {"load ok"},
         true,
         false},
        {TVitCommVision::ExpectCommand, "<LD,R1,0,>", "<LDRP,NG>", {"load ng"}, false, true},
        {TVitCommVision::ExpectEndLot, "<END,,0,>", "<ENDRP,OK>", {"end ok"}, true, false},
        // Run and stop wait for nothing: their answers come whatever waits, and end no wait.
        {TVitCommVision::ExpectCommand,
         "",
         "<RUNRP,OK><STOPRP,NG>",
         {"run ok", "stop ng"},
         false,
         false},
        // Only the answer of the command waiting is taken, and only once.
        {TVitCommVision::ExpectCommand,
         "<NEW,L1,0,0>",
         "<RUNRP,OK><LDRP,NG><ENDRP,NG><NEWRP,OK><NEWRP,NG>",
         {"run ok", "new ok"},
         true,
         false},
        // Answers while nothing waits (a command given up at its time-out) raise nothing.
        {TVitCommVision::ExpectCommand, "", "<NEWRP,OK><LDRP,OK><ENDRP,NG>", {}, false, false},
        {TVitCommVision::ExpectSummary, "", "\x01Lot 7\x02", {}, false, false},
        // Unit IDs, yield limits and barcode inspection are no replies of this build.
        {TVitCommVision::ExpectCommand,
         "",
         "<BARCODE,U1><YL,low><LDBARCODERP,1>",
         {},
         false,
         false},
        {TVitCommVision::ExpectCommand, "", "ABC>", {"invalid ABC>"}, false, false},
        {TVitCommVision::ExpectSummary,
         "summary",
         "\x01Lot 7\r\nPass 9\x02",
         {"summary Lot 7\r\nPass 9"},
         true,
         false},
        {TVitCommVision::ExpectSummary, "summary", "\x02", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        for (std::size_t chunk = 1; chunk <= c.stream.size(); ++chunk) {
            TVitCommVision link(nullptr);
            Recorder r(link);
            link.SetExpectedReply(c.expected, c.waiting);
            for (std::size_t at = 0; at < c.stream.size(); at += chunk)
                link.ReceiveBytes(c.stream.substr(at, chunk));
            EXPECT_EQ(r.events, c.events) << "chunk " << chunk;
            EXPECT_EQ(link.AckOk(), c.ackOk);
            EXPECT_EQ(link.AckNg(), c.ackNg);
            EXPECT_EQ(link.ReceiveBuffer(), "");
        }
    }
}

// The link on COM3, a pty whose far end the vision simulator holds.
class VariantVitLine : public ::testing::Test {
protected:
    void Start(visionsim::Knobs knobs = {})
    {
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == 3 ? pty.DevicePath() : std::string(); });
        sim = std::make_unique<visionsim::VisionSim>(pty.FarFd(), visionsim::Kind::Vitrox, knobs);
        ASSERT_TRUE(link.OpenConnection(3, "19200,N,8,1", CommDeviceRS232::fcKeep));
    }
    void TearDown() override
    {
        link.CloseConnection();
        sim.reset();
        serial::SetComDeviceResolver({});
    }
    // The frames the vision received, without its own events.
    std::vector<std::string> Frames() const
    {
        std::vector<std::string> out;
        for (const std::string& line : sim->Log())
            if (!line.empty() && line[0] == '<') out.push_back(line);
        return out;
    }
    // Each look at the message loop moves the fake clock on by one rest: the wait runs through
    // its rounds at once, and the clock says how long it waited.
    void FakeTime(rtl::FakeClock& clock)
    {
        link.PumpMessages = [this, &clock] {
            ++pumps;
            if (onPump) onPump();
            vcl::Application->ProcessMessages();
            clock.Advance(TVitCommVision::PollStep);
        };
    }
    kvtest::PtyPair pty;
    std::unique_ptr<visionsim::VisionSim> sim;
    TVitCommVision link{nullptr};
    int pumps = 0;
    std::function<void()> onPump;
};

TEST_F(VariantVitLine, EachCommandWaitsForItsAnswerAndSaysWhatItWas)
{
    Start();
    Recorder r(link);
    EXPECT_TRUE(link.LoadFile("R1"));
    EXPECT_TRUE(link.NewLot("LOT7"));
    EXPECT_TRUE(link.NewLotWithOperatorID("LOT8", "OP1"));
    EXPECT_TRUE(sim->Execute("SUMMARY Input: 5\\r\\nPass: 4").rfind("OK", 0) == 0);
    EXPECT_TRUE(link.EndLot());
    EXPECT_TRUE(link.GetSummary());
    EXPECT_EQ(Frames(), (std::vector<std::string>{"<LD,R1,0,>", "<NEW,LOT7,0,0>",
                                                  "<NEW,LOT8@OP1,0,0>", "<END,,0,>"}));
    EXPECT_EQ(r.events, (std::vector<std::string>{"load ok", "new ok", "new ok", "end ok",
                                                  "summary Input: 5\r\nPass: 4"}));
    // No lot open any more: the vision refuses the second end lot.
    EXPECT_FALSE(link.EndLot());
    EXPECT_EQ(r.events.back(), "end ng");
}

TEST_F(VariantVitLine, AnNgAnswerIsFalseWithItsEventAndAClosedPortSendsNothing)
{
    visionsim::Knobs knobs;
    knobs.nak.insert("NEW");
    Start(knobs);
    Recorder r(link);
    EXPECT_FALSE(link.NewLot("LOT7"));
    EXPECT_EQ(r.events, std::vector<std::string>{"new ng"});
    link.CloseConnection();
    r.events.clear();
    EXPECT_FALSE(link.LoadFile("R1"));
    EXPECT_FALSE(link.GetSummary());
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(Frames(), std::vector<std::string>{"<NEW,LOT7,0,0>"});
}

// The vision sends its end-lot answer and the summary in one write: the summary, read while a
// frame was expected, is still the summary the wait after it gets.
TEST_F(VariantVitLine, ASummaryGluedToTheEndLotAnswerIsNotLost)
{
    visionsim::Knobs knobs;
    knobs.glue = true;
    Start(knobs);
    Recorder r(link);
    ASSERT_TRUE(sim->Execute("LOT OPEN L1").rfind("OK", 0) == 0);
    ASSERT_TRUE(link.EndLot());
    EXPECT_TRUE(link.GetSummary());
    EXPECT_EQ(r.events.back().rfind("summary Lot Summary", 0), 0u);
}

// The summary comes only once the wait for it runs: the vision sends it while the link's message
// loop turns, and the wait takes it.
TEST_F(VariantVitLine, ASummaryThatArrivesDuringTheWaitIsTaken)
{
    visionsim::Knobs knobs;
    knobs.drop.insert("SUMMARY");
    Start(knobs);
    Recorder r(link);
    ASSERT_EQ(sim->Execute("LOT OPEN L1").rfind("OK", 0), 0u);
    ASSERT_TRUE(link.EndLot());
    bool sent = false;
    link.PumpMessages = [&] {
        if (!sent) sent = sim->Execute("SEND \\x01Input: 5\\r\\nPass: 4\\x02").rfind("OK", 0) == 0;
        vcl::Application->ProcessMessages();
    };
    EXPECT_TRUE(link.GetSummary());
    EXPECT_TRUE(sent);
    EXPECT_EQ(r.events, (std::vector<std::string>{"end ok", "summary Input: 5\r\nPass: 4"}));
}

TEST_F(VariantVitLine, AnUnansweredCommandTimesOutOnceAfterTenSecondsAndRefusesASecondMeanwhile)
{
    visionsim::Knobs knobs;
    knobs.drop.insert("LD");
    Start(knobs);
    Recorder r(link);
    rtl::ScopedFakeClock clock;
    FakeTime(clock);
    bool second = true;
    onPump = [&] {
        if (pumps != 1) return;
        // A handler run by the wait's message loop asks for another lot command.
        second = link.NewLot("LOT9");
        EXPECT_TRUE(r.events.empty());
    };
    const rtl::MonoTime start = clock.Monotonic();
    EXPECT_FALSE(link.LoadFile("R1"));
    EXPECT_EQ(clock.Monotonic() - start, 10s);
    EXPECT_EQ(r.events, std::vector<std::string>{"timeout"});
    EXPECT_FALSE(second);
    EXPECT_EQ(link.StatusText(), TVitCommVision::BusyText);
    EXPECT_FALSE(link.Waiting());
    ASSERT_TRUE(sim->WaitForLog(2));  // the frame and its "DROPPED"
    EXPECT_EQ(Frames(), std::vector<std::string>{"<LD,R1,0,>"});
}

// The vision answers a load only after the link gave it up: the late answer raises no status,
// whether it is read while nothing waits or is still queued when the operator retries, and the
// retry takes its own answer (the vision's NG), not the old OK.
TEST_F(VariantVitLine, AnAnswerThatCameAfterItsTimeOutAnswersNothing)
{
    struct Case {
        const char* name;
        bool readBeforeRetry;  // the event loop runs between the time-out and the retry
    };
    Start();
    std::size_t dropped = 0;
    for (const Case c :
         {Case{"read while nothing waits", true}, Case{"still queued at the retry", false}}) {
        SCOPED_TRACE(c.name);
        Recorder r(link);
        ASSERT_EQ(sim->Execute("FAULT DROP LD").rfind("OK", 0), 0u);
        {
            rtl::ScopedFakeClock clock;
            FakeTime(clock);
            EXPECT_FALSE(link.LoadFile("R1"));
            link.PumpMessages = {};
        }
        EXPECT_EQ(r.events, std::vector<std::string>{"timeout"});
        // The fake clock outran the vision's own thread: lifted before it read the load, the
        // fault would let the vision answer that load itself, a second late answer the retry
        // could take as its own.
        ASSERT_TRUE(sim->WaitForLog("DROPPED LD", ++dropped));
        ASSERT_EQ(sim->Execute("FAULT CLEAR").rfind("OK", 0), 0u);
        ASSERT_EQ(sim->Execute("SEND <LDRP,OK>").rfind("OK", 0), 0u);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (link.BytesInInputBuffer() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_GT(link.BytesInInputBuffer(), 0u);
        if (c.readBeforeRetry) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (link.BytesInInputBuffer() > 0 && std::chrono::steady_clock::now() < end) {
                vcl::Application->ProcessMessages();
                std::this_thread::yield();
            }
            EXPECT_EQ(link.BytesInInputBuffer(), 0u);
        }
        EXPECT_EQ(r.events, std::vector<std::string>{"timeout"});
        ASSERT_EQ(sim->Execute("FAULT NAK LD").rfind("OK", 0), 0u);
        EXPECT_FALSE(link.LoadFile("R1"));
        EXPECT_EQ(r.events, (std::vector<std::string>{"timeout", "load ng"}));
        EXPECT_EQ(link.AwaitedReply(), "");
        ASSERT_EQ(sim->Execute("FAULT CLEAR").rfind("OK", 0), 0u);
    }
}

TEST_F(VariantVitLine, AMissingSummaryIsFalseAfterTwentySecondsWithoutATimeOut)
{
    visionsim::Knobs knobs;
    knobs.drop.insert("SUMMARY");
    Start(knobs);
    Recorder r(link);
    ASSERT_TRUE(sim->Execute("LOT OPEN L1").rfind("OK", 0) == 0);
    ASSERT_TRUE(link.EndLot());
    rtl::ScopedFakeClock clock;
    FakeTime(clock);
    const rtl::MonoTime start = clock.Monotonic();
    EXPECT_FALSE(link.GetSummary());
    EXPECT_EQ(clock.Monotonic() - start, 20s);
    EXPECT_EQ(r.events, std::vector<std::string>{"end ok"});
}

// Run and Stop only write their frame: no wait (the message loop is not looked at), the reply the
// link expects stays the last command's, and the vision's answers come through the message loop
// as the run and stop status events. A closed port sends nothing.
TEST_F(VariantVitLine, RunAndStopSendTheirFrameWithoutWaitingAndLeaveTheExpectedReply)
{
    Start();
    Recorder r(link);
    link.PumpMessages = [this] { ++pumps; };
    link.SetExpectedReply(TVitCommVision::ExpectEndLot);
    link.Run();
    link.Stop();
    EXPECT_EQ(pumps, 0);
    EXPECT_EQ(link.ExpectedReply(), TVitCommVision::ExpectEndLot);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (r.events.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        vcl::Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(r.events, (std::vector<std::string>{"run ok", "stop ok"}));
    EXPECT_EQ(Frames(), (std::vector<std::string>{"<RUN,,0,>", "<STOP,,0,>"}));
    EXPECT_EQ(link.ExpectedReply(), TVitCommVision::ExpectEndLot);

    link.CloseConnection();
    link.Run();
    link.Stop();
    EXPECT_EQ(Frames().size(), 2u);
}

}  // namespace

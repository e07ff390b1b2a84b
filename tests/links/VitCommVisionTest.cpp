// The Vitrox vision link: its frames on the wire, its parser over every split of a stream, its
// reply timer and its receive cap.
#include "links/vision/VitCommVision.h"

#include "platform/rtl/Files.h"
#include "platform/serial/ComDevice.h"
#include "sim/vision/VisionSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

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
        link.OnReceivedUnitID = text("unit");
        link.OnReceivedYieldLimit = text("yield");
        link.OnReceivedBarcodeInspectionStatus = status("inspection");
        link.OnReceivedLoadRecipePrefixMismatchStatus = text("mismatch");
        link.OnCommTimeout = [this](vcl::TObject*) { events.push_back("timeout"); };
    }
};

struct Case {
    const char* expectedPrefix;  // "" for a plain load
    bool summary;                // the link reads a summary
    const char* waiting;         // the command frame waiting for its answer ("" none, "summary")
    std::string stream;
    std::vector<std::string> events;
    // What the same stream gives again behind itself: a command has one answer, so a second
    // answer is no one's; messages that answer nothing give their events every time.
    std::vector<std::string> again;
};

const std::vector<Case>& Cases()
{
    const std::vector<std::string> none;
    static const std::vector<Case> cases = {
        {"T", false, "<LD,R1,0,T>", "<LDRP,OK,T>", {"load ok"}, none},
        {"T", false, "<LD,R1,0,T>", "<LDRP,OK,S>", {"mismatch Sent: T, Received: S"}, none},
        {"T", false, "<LD,R1,0,T>", "<LDRP,OK>", {"mismatch Sent: T, Received: Null"}, none},
        {"T", false, "<LD,R1,0,T>", "<LDRP,NG,T>", {"load ng"}, none},
        // Neither T nor S: only the time-out ends it.
        {"X", false, "<LD,R1,0,X>", "<LDRP,OK,X>", {}, none},
        {"", false, "<LD,R1,0,>", "<LDRP,OK>", {"load ok"}, none},
        {"", false, "<NEW,L1,0,0>", "<NEWRP,OK>", {"new ok"}, none},
        // An answer of another command than the one waiting is no answer.
        {"", false, "<END,,0,>", "<NEWRP,OK><ENDRP,NG>", {"end ng"}, none},
        {"",
         false,
         "<NEW,L1,0,0>",
         "<LDRP,OK><ENDRP,OK><LDBARCODERP,1><NEWRP,NG>",
         {"new ng"},
         none},
        // Answers while nothing waits (a command given up at its time-out) raise nothing.
        {"", false, "", "<NEWRP,OK><ENDRP,NG><LDRP,OK><LDBARCODERP,1>", {}, none},
        {"", true, "", "\x01Lot 7\x02", {}, none},
        // Run and stop wait for nothing: their answers come whatever waits, and end no wait.
        {"", false, "", "<RUNRP,OK><STOPRP,NG>", {"run ok", "stop ng"}, {"run ok", "stop ng"}},
        {"", false, "<NEW,L1,0,0>", "<RUNRP,OK><NEWRP,OK>", {"run ok", "new ok"}, {"run ok"}},
        {"", false, "", "ABC>", {"invalid ABC>"}, {"invalid ABC>"}},
        // A frame cut off on the line ends where the next opens: it lends that one no word.
        {"", false, "<END,,0,>", "<NEWRP,OK<ENDRP,NG>", {"end ng"}, none},
        {"", false, "<END,,0,>", "AB<<ENDRP,OK>", {"end ok"}, none},
        {"", true, "summary", "\x01<a<b\x02", {"summary <a<b"}, none},  // a summary is no frame
        {"", false, "", "<ENDRP>", {}, none},
        {"", false, "", "<LYRP,0,A,x><LYRP,2,A,x>", {"yield Vision A"}, {"yield Vision A"}},
        {"", false, "", "<BARCODE,U1,U2>", {"unit U1,U2"}, {"unit U1,U2"}},
        {"", false, "", "<YL,Bin 3 low>", {"yield Bin 3 low"}, {"yield Bin 3 low"}},
        {"", false, "<LDBARCODE>", "<LDBARCODERP,1><LDBARCODERP,0>", {"inspection ok"}, none},
        {"",
         false,
         "<LDBARCODE>",
         "<LDBARCODERP,2>",
         {"invalid Request Barcode Inspection Invalid Reply."},
         none},
        {"", true, "summary", "\x01Lot 7\r\nPass 9\x02", {"summary Lot 7\r\nPass 9"}, none},
        {"", true, "<END,,0,>", "<ENDRP,OK>\x02", {"end ok"}, none},  // complete only at the STX
        {"", true, "summary", "\x02", {}, none},
    };
    return cases;
}

void Prime(TVitCommVision& link, const Case& c)
{
    link.SetReceiveState(c.expectedPrefix, c.summary, c.waiting);
}

TEST(VitCommVision, EveryReplyEveryChunkSizeAndGlued)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.stream);
        for (std::size_t chunk = 1; chunk <= c.stream.size(); ++chunk) {
            TVitCommVision link(nullptr);
            Recorder r(link);
            Prime(link, c);
            for (std::size_t at = 0; at < c.stream.size(); at += chunk)
                link.ReceiveBytes(c.stream.substr(at, chunk));
            EXPECT_EQ(r.events, c.events) << "chunk " << chunk;
            EXPECT_EQ(link.ReceiveBuffer(), "");
        }
        // The same stream twice in one read.
        TVitCommVision link(nullptr);
        Recorder r(link);
        Prime(link, c);
        link.ReceiveBytes(c.stream + c.stream);
        std::vector<std::string> twice = c.events;
        twice.insert(twice.end(), c.again.begin(), c.again.end());
        EXPECT_EQ(r.events, twice);
    }
}

TEST(VitCommVision, AnOverlongMessageIsOneInvalidMessageAndTheNextFrameIsRead)
{
    TVitCommVision link(nullptr);
    Recorder r(link);
    link.SetReceiveState("", false, "<NEW,L1,0,0>");
    const std::string junk(TVitCommVision::MaxReceiveBuffer + 10, 'x');
    for (std::size_t at = 0; at < junk.size(); at += 1000) link.ReceiveBytes(junk.substr(at, 1000));
    link.ReceiveBytes("still junk><NEWRP,OK>");
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].rfind("invalid Receive buffer overflow", 0), 0u);
    EXPECT_EQ(r.events[1], "new ok");
    EXPECT_LE(link.ReceiveBuffer().size(), TVitCommVision::MaxReceiveBuffer);
}

TEST(VitCommVision, UnsafeFieldsAreRecognised)
{
    for (const char* bad : {"A<B", "A>B", "A,B", "A@B", "A\x01", "A\x02", "A\r", "\x7f"})
        EXPECT_FALSE(TVitCommVision::IsSafeField(bad)) << bad;
    for (const char* good : {"", "LOT7", "R1 (A)", "lot-7_b.x"})
        EXPECT_TRUE(TVitCommVision::IsSafeField(good)) << good;
}

// The link on COM3, a pty whose far end the test holds.
class VitLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == 3 ? pty.DevicePath() : std::string(); });
        ASSERT_TRUE(link.OpenConnection(3, "19200,N,8,1", CommDeviceRS232::fcKeep));
    }
    void TearDown() override
    {
        link.CloseConnection();
        serial::SetComDeviceResolver({});
    }
    kvtest::PtyPair pty;
    TVitCommVision link{nullptr};
};

TEST_F(VitLine, CommandsGoOutAsTheirExactFrames)
{
    const struct {
        std::function<bool()> send;
        std::string frame;
    } cases[] = {
        {[&] { return link.NewLot("LOT7"); }, "<NEW,LOT7,0,0>"},
        {[&] { return link.NewLotWithOperatorID("LOT7", "OP1"); }, "<NEW,LOT7@OP1,0,0>"},
        {[&] { return link.EndLot(); }, "<END,,0,>"},
        {[&] { return link.LoadFileWithEndPrefix("R1", "T"); }, "<LD,R1,0,T>"},
        {[&] { return link.LoadFile("R1"); }, "<LD,R1,0,>"},
        {[&] { return link.RequestBarcodeInspection(); }, "<LDBARCODE>"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.send());
        EXPECT_EQ(pty.Receive(c.frame.size()), c.frame);
        EXPECT_FALSE(link.SummaryMode());
        EXPECT_TRUE(link.ReplyTimerEnabled());
    }
    // A plain load after a prefixed one expects no prefix any more.
    EXPECT_EQ(link.ExpectedEndPrefix(), "");
    EXPECT_TRUE(link.GetSummary());
    EXPECT_TRUE(link.SummaryMode());
    link.CloseConnection();
    EXPECT_FALSE(link.NewLot("LOT7"));
    EXPECT_FALSE(link.GetSummary());
}

TEST_F(VitLine, TheTimeOutComesOnTheHundredTwentyFirstTickWithoutAnAnswer)
{
    Recorder r(link);
    ASSERT_TRUE(link.EndLot());
    for (int tick = 1; tick <= 120; ++tick) link.timerWaitRespondTimer(nullptr);
    EXPECT_TRUE(r.events.empty());
    EXPECT_TRUE(link.ReplyTimerEnabled());
    link.timerWaitRespondTimer(nullptr);
    EXPECT_EQ(r.events, std::vector<std::string>{"timeout"});
    EXPECT_FALSE(link.ReplyTimerEnabled());

    // An NG reply ends the timer: no time-out follows.
    r.events.clear();
    ASSERT_TRUE(link.EndLot());
    pty.Receive(9);
    ASSERT_TRUE(pty.Send("<ENDRP,NG>"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !r.events.empty(); }));
    link.timerWaitRespondTimer(nullptr);
    for (int tick = 0; tick < 130; ++tick) link.timerWaitRespondTimer(nullptr);
    EXPECT_EQ(r.events, std::vector<std::string>{"end ng"});
}

// The link on COM3, a pty whose far end the vision simulator holds.
class VitSimLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == 3 ? pty.DevicePath() : std::string(); });
        sim = std::make_unique<visionsim::VisionSim>(pty.FarFd(), visionsim::Kind::Vitrox);
        ASSERT_TRUE(link.OpenConnection(3, "19200,N,8,1", CommDeviceRS232::fcKeep));
    }
    void TearDown() override
    {
        link.CloseConnection();
        sim.reset();
        serial::SetComDeviceResolver({});
    }
    void Control(const std::string& line) { ASSERT_EQ(sim->Execute(line).rfind("OK", 0), 0u); }
    kvtest::PtyPair pty;
    std::unique_ptr<visionsim::VisionSim> sim;
    TVitCommVision link{nullptr};
};

// The vision answers a new lot only after the link gave it up: the late answer raises no status
// (so the window's wait open then is not ended by it), whether it is read while nothing waits or
// is still queued when the operator retries, and the retry takes its own answer, not the old one.
TEST_F(VitSimLine, AnAnswerThatCameAfterItsTimeOutAnswersNothing)
{
    struct Case {
        const char* name;
        bool readBeforeRetry;  // the event loop runs between the time-out and the retry
    };
    std::size_t dropped = 0;
    for (const Case c :
         {Case{"read while nothing waits", true}, Case{"still queued at the retry", false}}) {
        SCOPED_TRACE(c.name);
        Recorder r(link);
        Control("FAULT DROP NEW");
        ASSERT_TRUE(link.NewLot("LOT7"));
        for (int tick = 0; tick <= 120; ++tick) link.timerWaitRespondTimer(nullptr);
        EXPECT_EQ(r.events, std::vector<std::string>{"timeout"});
        // The ticks outran the vision's own thread: lifted before it read the command, the fault
        // would let the vision answer that command itself, a second late answer the retry could
        // take as its own.
        ASSERT_TRUE(sim->WaitForLog("DROPPED NEW", ++dropped));
        Control("FAULT CLEAR");
        Control("SEND <NEWRP,OK>");
        if (c.readBeforeRetry) {
            ASSERT_TRUE(
                kvtest::SpinUntil([&] { return link.LastLogText() == "Discarded : <NEWRP,OK>"; }));
        } else {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (link.BytesInInputBuffer() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            ASSERT_GT(link.BytesInInputBuffer(), 0u);
        }
        EXPECT_EQ(r.events, std::vector<std::string>{"timeout"});
        // The vision refuses the retry: its NG, not the old OK, is the retry's answer.
        Control("FAULT NAK NEW");
        ASSERT_TRUE(link.NewLot("LOT7"));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return r.events.size() > 1; }));
        EXPECT_EQ(r.events, (std::vector<std::string>{"timeout", "new ng"}));
        EXPECT_EQ(link.AwaitedReply(), "");
        Control("FAULT CLEAR");
    }
}

TEST(VitCommVision, TheLogDirectoryReadsBackWithComm)
{
    TVitCommVision link(nullptr);
    link.setLogDirectory("MachineLog\\");
    EXPECT_EQ(link.LogDirectory(), "MachineLog\\Comm\\");
    link.AppendVisionLog("Sending   : <END,,0,>");
    const std::string log = rtl::ReadWholeFile("MachineLog\\Comm\\Handler_Vision_Comm.RTF");
    EXPECT_NE(log.find("@# : Sending   : <END,,0,>\r\n"), std::string::npos);
}

}  // namespace

// The Visdynamic vision controller link: its parser over every split of a stream, and its lot
// information against the vision simulator.
#include "links/vision/VDCommVision.h"

#include "platform/rtl/Clock.h"
#include "platform/serial/ComDevice.h"
#include "sim/vision/VisionSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Turns the link's callbacks into strings in the order they come, so that one comparison checks
// kind, order and number of events. The handlers capture this object's address: a copy of the
// recorder would not grow with the link's events.
struct Recorder {
    std::vector<std::string> events;
    explicit Recorder(TVDCommVision& link)
    {
        link.OnImageGrabbed = [this](vcl::TObject*, EnumCameraList c) {
            events.push_back("grab " + std::to_string(int(c)));
        };
        link.OnCameraResult = [this](vcl::TObject*, EnumCameraList c, EnumCameraResult r) {
            events.push_back("result " + std::to_string(int(c)) + " " + std::to_string(int(r)));
        };
        link.OnInvalidMsg = [this](vcl::TObject*, const AnsiString& s) {
            events.push_back("invalid " + s);
        };
        // Makes a handler for an event without arguments. It keeps only the pointer to the name,
        // which is enough for string literals.
        auto note = [this](const char* name) {
            return [this, name](vcl::TObject*) { events.push_back(name); };
        };
        link.OnReceivedBarcodeAck = note("barcode ack");
        link.OnReceivedLotInfoAck = note("lot ack");
        link.OnReceivedCloseLotAck = note("close ack");
        link.OnReceivedTopVisionOverReject = note("top");
        link.OnReceivedSideVisionOverReject = note("side");
    }
};

// Each stream is fed in chunks of 1 byte up to its whole length, so a frame is cut at its start
// mark, inside its body and before its end mark, and glued frames also arrive in one piece.
TEST(VDCommVision, EveryBodyEveryChunkSizeAndGlued)
{
    // Some literals are split after \x01 because a hex escape takes in every hex digit behind it:
    // "\x01C7" would be one escape and not the start mark with C7. Bytes before a start mark spoil
    // the frame, and the invalid text then keeps them and the mark but not the end mark.
    const struct {
        std::string stream;
        std::vector<std::string> events;
    } cases[] = {
        {"\x01QS\x02", {"barcode ack"}},  // before any lot information
        {"\x01\x02", {"invalid "}},
        {"\x01"
         "C7\x02\x01"
         "Fh\x02\x01It\x02",
         {"invalid C7", "invalid Fh", "invalid It"}},
        {"\x01"
         "CP\x02\x01"
         "FP\x02\x01IP\x02",
         {"grab 0", "grab 1", "grab 2"}},
        {"\x01"
         "Fa\x02\x01Is\x02\x01"
         "C3\x02",
         {"result 1 0", "result 2 6", "result 0 3"}},
        {"\x01QS\r\n\x02", {"barcode ack"}},
        {"x\x01QS\x02", {"invalid x\x01QS"}},
        {"\x01YS\x02\x01VT\x02\x01VS\x02\x01ZZ\x02", {"close ack", "top", "side", "invalid ZZ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        for (std::size_t chunk = 1; chunk <= c.stream.size(); ++chunk) {
            // A new link for each chunk size, so no half-read frame is carried over.
            TVDCommVision link(nullptr);
            Recorder r(link);
            // substr shortens the last piece: the 4 bytes of the first stream in chunks of 3
            // arrive as 3 and 1.
            for (std::size_t at = 0; at < c.stream.size(); at += chunk)
                link.ReceiveBytes(c.stream.substr(at, chunk));
            EXPECT_EQ(r.events, c.events) << "chunk " << chunk;
        }
    }
}

TEST(VDCommVision, AnOverlongFrameIsOneInvalidMessageAndTheNextIsRead)
{
    TVDCommVision link(nullptr);
    Recorder r(link);
    // One byte over the limit and no end mark yet. The "more" that follows still belongs to this
    // frame and is skipped up to its \x02, which is why two events come and not three.
    link.ReceiveBytes(std::string(TVDCommVision::MaxReceiveBuffer + 1, 'x'));
    link.ReceiveBytes("more\x02\x01YS\x02");
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].rfind("invalid Receive buffer overflow", 0), 0u);
    EXPECT_EQ(r.events[1], "close ack");
}

// The link on COM4 against the simulated controller.
class VDLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be in place before the port is opened, since it gives COM4 its device path.
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == 4 ? pty.DevicePath() : std::string(); });
        ASSERT_TRUE(link.OpenConnection(4, "19200,N,8,1", CommDeviceRS232::fcKeep));
    }
    void TearDown() override
    {
        link.CloseConnection();
        sim.reset();
        // The resolver captures this fixture, so it may not stay behind for the next test.
        serial::SetComDeviceResolver({});
    }
    // Apart from SetUp, so that each test picks the simulator's faults, or has no simulator at
    // all.
    void Start(visionsim::Knobs knobs = {})
    {
        sim = std::make_unique<visionsim::VisionSim>(pty.FarFd(), visionsim::Kind::Visdynamic,
                                                     knobs, [this] { pty.HangUp(); });
    }
    kvtest::PtyPair pty;
    TVDCommVision link{nullptr};
    std::unique_ptr<visionsim::VisionSim> sim;
};

TEST_F(VDLine, AnImmediateAcknowledgementEndsTheLotInformationAfterOneFrame)
{
    Start();
    Recorder r(link);
    EXPECT_TRUE(link.SendLotInfo("R1LOT7"));
    EXPECT_FALSE(link.LotInfoPending());
    // The log spells the frame marks out as text: \\x01 here is four characters, not one byte.
    EXPECT_EQ(sim->Log(), std::vector<std::string>{"\\x01QR1LOT7\\x02"});
    EXPECT_EQ(r.events, std::vector<std::string>{"lot ack"});

    // A later "QS" answers a barcode.
    link.SendBarcode("U9");
    ASSERT_TRUE(kvtest::SpinUntil([&] { return r.events.size() == 2; }));
    EXPECT_EQ(r.events[1], "barcode ack");
}

// Lot information the controller never acknowledged is given up after its tries: a "QS" that
// comes after is the next barcode's acknowledgement, not the lot information's.
TEST_F(VDLine, LotInformationGivenUpTakesNoLateAcknowledgement)
{
    visionsim::Knobs knobs;
    knobs.drop = {"Q"};
    Start(knobs);
    Recorder r(link);
    {
        // SendLotInfo keeps this thread until it gives up, so a second thread moves the fake clock
        // on by half a second a turn and the tries run out without real waiting.
        rtl::ScopedFakeClock clock;
        std::atomic<bool> done{false};
        std::thread ticker([&] {
            while (!done) {
                clock.Advance(std::chrono::milliseconds(500));
                std::this_thread::yield();
            }
        });
        EXPECT_FALSE(link.SendLotInfo("R1LOT7"));
        // The ticker uses the clock and the flag by reference, so it has to end before the block
        // does.
        done = true;
        ticker.join();
    }
    EXPECT_FALSE(link.LotInfoPending());
    // Written straight to the line, as the simulator was told to drop the request.
    ASSERT_TRUE(pty.Send("\x01QS\x02"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !r.events.empty(); }));
    EXPECT_EQ(r.events, std::vector<std::string>{"barcode ack"});
}

TEST_F(VDLine, AnOverRejectAlarmIsAnsweredByTheOwner)
{
    Start();
    // The single T frame in the log comes from this call; the link adds none of its own.
    link.OnReceivedTopVisionOverReject = [&](vcl::TObject*) {
        link.AcknowledgeTopVisionReceived();
    };
    EXPECT_EQ(sim->Execute("VT").rfind("OK", 0), 0u);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !sim->Log().empty(); }));
    EXPECT_EQ(sim->Log(), std::vector<std::string>{"\\x01T\\x02"});
}

TEST_F(VDLine, AHungUpLineReportsOneErrorAndEndsTheLotInformation)
{
    Start();
    std::vector<long> errors;
    link.OnErrorOccured = [&](vcl::TObject*, long code) { errors.push_back(code); };
    EXPECT_EQ(sim->Execute("HANGUP"), "OK");
    // This start fails on the dead line; the error report may come later, so events are pumped
    // until it is there.
    EXPECT_FALSE(link.SendLotInfo("R1LOT7"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !errors.empty(); }));
    EXPECT_FALSE(link.SendLotInfo("R1LOT7"));  // at once again, and no second report
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(VDLine, AClosedPortRefusesAtOnce)
{
    // TearDown closes the link once more, so a second close has to do no harm.
    link.CloseConnection();
    EXPECT_FALSE(link.SendLotInfo("R1LOT7"));
}

}  // namespace

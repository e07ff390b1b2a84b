// The TCP client link the variant's links share, against a real loopback server that speaks its
// framing (STX text ETX); events pumped on the test's thread, the reconnect timer on a fake clock.
#include "platform/net/OwedFrames.h"
#include "platform/net/TcpClientLink.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/tcpcommon/TcpPeer.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string S = "\x02", E = "\x03";

struct Record {
    std::vector<std::pair<int, AnsiString>> frames;
    std::vector<AnsiString> logs, diagnostics, errors, files;
    int stops = 0;

    bool Logged(const AnsiString& text) const
    {
        for (const auto& l : logs)
            if (l == text) return true;
        return false;
    }
    std::vector<AnsiString> Frames() const
    {
        std::vector<AnsiString> out;
        for (const auto& f : frames) out.push_back(f.second);
        return out;
    }
};

class TcpClientLinkTest : public ::testing::Test {
protected:
    TcpClientLinkTest()
        : peer_([this](const std::string& frame) {
              std::lock_guard<std::mutex> hold(mutex_);
              received_.push_back(frame);
              return std::string();
          })
    {
        std::string error;
        EXPECT_TRUE(peer_.Listen("127.0.0.1", 0, &error)) << error;
        auto timer = std::make_unique<kvtest::FakeLinkTimer>();
        timer_ = timer.get();
        link_ = std::make_unique<net::TTcpClientLink>("SECSGEM", "VelmSecsGEM", 99, retries_,
                                                      std::move(timer));
        link_->IPPort = peer_.Port();
        link_->OnFrame = [this](int slot, const AnsiString& frame) {
            record_.frames.emplace_back(slot, frame);
            return true;
        };
        link_->OnStopRequest = [this] { ++record_.stops; };
        link_->OnTcpIpError = [this](const AnsiString& t) { record_.errors.push_back(t); };
        link_->OnLogLine = [this](const AnsiString& t) { record_.logs.push_back(t); };
        link_->OnDiagnosticLine = [this](const AnsiString& t) { record_.diagnostics.push_back(t); };
        link_->OnFileLine = [this](const AnsiString& t) { record_.files.push_back(t); };
    }

    void ConnectNow()
    {
        link_->Connect();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->Connected && peer_.HasClient(); }));
    }

    // Bytes from the peer in one write, pumped until the link has taken them in a read event.
    void Chunk(const std::string& bytes)
    {
        const int loops = link_->ReadLoopCount;
        const size_t frames = record_.frames.size(), logs = record_.logs.size(),
                     files = record_.files.size();
        ASSERT_TRUE(peer_.Send(bytes));
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return link_->ReadLoopCount != loops || record_.frames.size() != frames ||
                   record_.logs.size() != logs || record_.files.size() != files;
        }));
    }

    std::vector<std::string> Received()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return received_;
    }

    std::atomic<int> retries_{10};
    std::mutex mutex_;
    std::vector<std::string> received_;
    simtcp::TcpPeer peer_;
    kvtest::FakeLinkTimer* timer_ = nullptr;
    Record record_;
    std::unique_ptr<net::TTcpClientLink> link_;
};

TEST_F(TcpClientLinkTest, ConnectingShowsTheAttemptThenConnectedAndStopsTheTimer)
{
    link_->Activate = true;
    link_->Connect();
    EXPECT_EQ(link_->Host, "127.0.0.1");
    EXPECT_EQ(link_->RetryCount, 1);
    EXPECT_TRUE(timer_->Enabled());
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->Connected.load(); }));
    EXPECT_EQ(link_->LinkState, 1);
    EXPECT_EQ(link_->RetryCount, 0);
    EXPECT_EQ(link_->StatusText, "SECSGEM: Connected");
    EXPECT_TRUE(link_->StatusChanged);
    EXPECT_FALSE(timer_->Enabled());
    EXPECT_FALSE(link_->ReconnectPending);
}

TEST_F(TcpClientLinkTest, AMessageInThreeReadsIsHandledOnceAtTheThird)
{
    ConnectNow();
    Chunk(S + "CMD/A=ST");
    Chunk("OP MID/A=EQ");
    EXPECT_EQ(link_->ReadLoopCount, 2);
    EXPECT_TRUE(record_.frames.empty());
    Chunk("01 TID/U4=5" + E);
    ASSERT_EQ(record_.frames.size(), 1u);
    EXPECT_EQ(record_.frames[0].second, S + "CMD/A=STOP MID/A=EQ01 TID/U4=5" + E);
    EXPECT_EQ(link_->ReadLoopCount, 0);
    EXPECT_EQ(link_->RxBuffer(), "");
    EXPECT_EQ(record_.diagnostics.back(), "RX: " + S + "CMD/A=STOP MID/A=EQ01 TID/U4=5" + E);
}

// Frames glued in one read, a read that ends inside the second frame, and more than five frames:
// each frame is handled once, in order, and a read of more than five is told once a run.
TEST_F(TcpClientLinkTest, GluedFramesAreEachHandledOnceInOrder)
{
    ConnectNow();
    Chunk(S + "A" + E + S + "B" + E);
    EXPECT_EQ(record_.Frames(), (std::vector<AnsiString>{S + "A" + E, S + "B" + E}));
    record_.frames.clear();

    // A frame is handed on at its ETX; the one the read ends inside waits for its own.
    Chunk(S + "C" + E + S + "D");
    EXPECT_EQ(record_.Frames(), std::vector<AnsiString>{S + "C" + E});
    Chunk("d" + E);
    EXPECT_EQ(record_.Frames(), (std::vector<AnsiString>{S + "C" + E, S + "Dd" + E}));
    record_.frames.clear();

    std::string six;
    for (char c = '1'; c <= '6'; ++c) six += S + c + E;
    Chunk(six);
    EXPECT_TRUE(record_.Logged("SECSGEM raw data contain more than 5 replies !"));
    EXPECT_EQ(record_.errors.back(), "SECSGEM raw data contain more than 5 replies !");
    ASSERT_EQ(record_.frames.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record_.frames[size_t(i)].second, S + char('1' + i) + E);
    EXPECT_EQ(record_.frames[5].first, 0);  // the sixth takes the first slot again
    // The burst goes on: its frames handled, the burst not told again.
    Chunk(six);
    EXPECT_EQ(record_.frames.size(), 12u);
    EXPECT_EQ(record_.errors.size(), 1u);
    record_.frames.clear();
    Chunk(S + "7" + E);
    EXPECT_EQ(record_.Frames(), std::vector<AnsiString>{S + "7" + E});
    // A read of at most five ended it: the next burst is told.
    Chunk(six);
    EXPECT_EQ(record_.errors.size(), 2u);
}

// Bytes before the first STX are reported and skipped: the link takes up at the STX in the same
// read. Within a frame any byte but STX, ETX and zero is the frame's.
TEST_F(TcpClientLinkTest, BytesBeforeAnStxAreReportedAndTheFrameBehindThemTaken)
{
    ConnectNow();
    Chunk("xx" + S + "A" + E);
    EXPECT_TRUE(record_.Logged("Received SECSGEM raw data not begin with STX!"));
    EXPECT_EQ(record_.errors,
              std::vector<AnsiString>{"Received SECSGEM raw data not begin with STX!"});
    EXPECT_EQ(record_.Frames(), std::vector<AnsiString>{S + "A" + E});
    EXPECT_EQ(link_->ReadLoopCount, 0);
    EXPECT_EQ(link_->RxBuffer(), "");
    record_.frames.clear();

    Chunk(S + "B");
    Chunk("x" + E);
    EXPECT_EQ(record_.Frames(), std::vector<AnsiString>{S + "Bx" + E});
}

TEST_F(TcpClientLinkTest, BytesBetweenFramesAreSkippedWithAReportAndTheFramesStillHandled)
{
    ConnectNow();
    Chunk(S + "A" + E + "junk" + S + "B" + E);
    EXPECT_TRUE(record_.Logged("Received SECSGEM raw data not begin with STX!"));
    EXPECT_EQ(record_.Frames(), (std::vector<AnsiString>{S + "A" + E, S + "B" + E}));
    EXPECT_EQ(link_->ReadLoopCount, 0);
}

// A piece that never ends, then a whole frame, in two reads or in one: the piece is dropped with
// its report and the frame is handled whole, not glued to the piece.
TEST_F(TcpClientLinkTest, AFrameBegunBeforeThePreviousEndedDropsTheUnfinishedPiece)
{
    ConnectNow();
    Chunk(S + "CMD/A=PP-SEL");
    Chunk(S + "CMD/A=ABORT TID/U4=7" + E);
    EXPECT_TRUE(
        record_.Logged("SECSGEM raw data incomplete after maximum recursive loop (64) or "
                       "no ETX!"));
    EXPECT_EQ(record_.Frames(), std::vector<AnsiString>{S + "CMD/A=ABORT TID/U4=7" + E});
    EXPECT_EQ(link_->RxBuffer(), "");
    record_.frames.clear();

    Chunk(S + "A" + E + S + "piece" + S + "B" + E);
    EXPECT_EQ(record_.Frames(), (std::vector<AnsiString>{S + "A" + E, S + "B" + E}));
}

TEST_F(TcpClientLinkTest, BytesAfterAZeroByteInOneReadAreNotTaken)
{
    ConnectNow();
    Chunk(S + "A" + std::string(1, '\0') + "lost" + E);
    EXPECT_TRUE(record_.frames.empty());
    EXPECT_EQ(link_->RxBuffer(), S + "A");
    Chunk("B" + E);
    EXPECT_EQ(record_.Frames(), std::vector<AnsiString>{S + "AB" + E});
}

// A frame is held over any number of reads up to the bytes 64 full reads bring; one byte more
// gives it up, once, and the bytes after it are skipped to the next STX, which begins the next
// frame, in the same read or a later one.
TEST_F(TcpClientLinkTest, AFrameHeldPastItsByteBoundIsGivenUpOnceAndTheNextStxTakenUp)
{
    const AnsiString text =
        "SECSGEM raw data incomplete after maximum recursive loop (64) or no ETX!";
    link_->ActivateDatalog = true;
    ConnectNow();
    Chunk(S + "x");
    for (int i = 2; i <= 100; ++i) Chunk("y");
    EXPECT_EQ(link_->ReadLoopCount, 100);
    EXPECT_EQ(link_->RxBuffer().size(), 101u);
    EXPECT_TRUE(record_.logs.empty());
    Chunk(std::string(net::TTcpClientLink::MaxHeldBytes - 101, 'y'));
    ASSERT_TRUE(kvtest::SpinUntil(
        [&] { return link_->RxBuffer().size() == size_t(net::TTcpClientLink::MaxHeldBytes); }));
    EXPECT_TRUE(record_.logs.empty());
    record_.files.clear();

    Chunk("z");
    EXPECT_EQ(record_.logs, std::vector<AnsiString>{text});
    EXPECT_EQ(record_.errors, std::vector<AnsiString>{text});
    ASSERT_EQ(record_.files.size(), 2u);
    EXPECT_EQ(record_.files[1].substr(21), " RX:--" + text + "\r\n");
    EXPECT_EQ(link_->RxBuffer(), "");
    EXPECT_EQ(link_->ReadLoopCount, 0);

    // The rest of the frame that never ended is skipped without another report, up to the STX.
    Chunk(std::string(5000, 'w') + E + "w" + S + "OK" + E);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !record_.frames.empty(); }));
    EXPECT_EQ(record_.Frames(), std::vector<AnsiString>{S + "OK" + E});
    EXPECT_EQ(record_.errors.size(), 1u);

    // Once a good frame has come, the next fault is reported again.
    Chunk("junk" + S + "B" + E);
    ASSERT_EQ(record_.errors.size(), 2u);
    EXPECT_EQ(record_.errors[1], "Received SECSGEM raw data not begin with STX!");
}

// The faults after the first are counted until a good frame, then told in one line for the
// application log with the bytes dropped; a good frame after a clean run writes nothing.
TEST_F(TcpClientLinkTest, TheFaultsAfterTheFirstAreCountedInOneLine)
{
    std::vector<AnsiString> appLog;
    link_->OnAppLogLine = [&](const AnsiString& line) { appLog.push_back(line); };
    link_->ActivateDatalog = true;  // each read leaves its file line
    ConnectNow();
    Chunk(S + "A" + E);
    Chunk("ab");                 // reported
    Chunk("cd");                 // skipped on the way to the next STX
    Chunk(S + "p1" + S + "p2");  // counted: a frame begun before the held one ended
    Chunk(S + "p3" + E);         // counted again; the frame is good
    EXPECT_EQ(record_.errors,
              std::vector<AnsiString>{"Received SECSGEM raw data not begin with STX!"});
    ASSERT_EQ(appLog.size(), 1u);
    EXPECT_EQ(appLog[0],
              "SECSGEM: 2 more receive faults after \"Received SECSGEM raw data not begin with "
              "STX!\" not reported, 10 bytes without a frame dropped");
    Chunk(S + "p4" + E);
    EXPECT_EQ(appLog.size(), 1u);
    EXPECT_EQ(record_.Frames(), (std::vector<AnsiString>{S + "A" + E, S + "p3" + E, S + "p4" + E}));
}

TEST_F(TcpClientLinkTest, TheReadsAreInTheFileWithTheirLoopAndByteCounts)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 12, 27) + EncodeTime(9, 5, 3, 7));
    link_->ActivateDatalog = true;
    ConnectNow();
    Chunk(S + "AB");
    Chunk("C" + E);
    ASSERT_EQ(record_.files.size(), 2u);
    EXPECT_EQ(record_.files[0], "20261227 09:05:03.007 RX: Loop:1 Byte:3--" + S + "AB\r\n");
    EXPECT_EQ(record_.files[1], "20261227 09:05:03.007 RX: Loop:2 Byte:2--C" + E + "\r\n");
    EXPECT_EQ(link_->LastLogTime, clock.Now());
}

TEST_F(TcpClientLinkTest, SendFrameWritesOneFrameAndItsLines)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 12, 27) + EncodeTime(9, 5, 3, 7));
    link_->ActivateDatalog = true;
    link_->SendFrame("CMD/A=X MID/A=");
    EXPECT_EQ(record_.logs,
              std::vector<AnsiString>{" TX: Error in send (" + S + "CMD/A=X MID/A=" + E +
                                      ") to VelmSecsGEM due to TCP socket not active !"});
    EXPECT_EQ(record_.files, std::vector<AnsiString>{"20261227 09:05:03.007 TX: Error in send (" +
                                                     S + "CMD/A=X MID/A=" + E +
                                                     ") to VelmSecsGEM due to TCP socket not "
                                                     "active !\r\n"});
    EXPECT_FALSE(link_->SocketActive());
    EXPECT_FALSE(timer_->Enabled());  // no reconnection from a send

    ConnectNow();
    record_.files.clear();
    link_->SendFrame("CMD/A=Y MID/A=M1");
    link_->SendFrame("CMD/A=EVENT_REPORT", "TopVision");
    // From the hand-over thread too: the frame reaches the socket on the GUI thread.
    std::thread worker([&] { link_->SendFrame("CMD/A=Z"); });
    worker.join();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Received().size() == 3; }));
    EXPECT_EQ(Received(),
              (std::vector<std::string>{S + "CMD/A=Y MID/A=M1" + E, S + "CMD/A=EVENT_REPORT" + E,
                                        S + "CMD/A=Z" + E}));
    EXPECT_EQ(record_.diagnostics[0], "TX: " + S + "CMD/A=Y MID/A=M1" + E);
    EXPECT_EQ(record_.files[0], "20261227 09:05:03.007 TX: Send (" + S + "CMD/A=Y MID/A=M1" + E +
                                    ") to VelmSecsGEM !\r\n");
    EXPECT_EQ(record_.files[1], "20261227 09:05:03.007 TX: Send TopVision data (" + S +
                                    "CMD/A=EVENT_REPORT" + E + ") to VelmSecsGEM !\r\n");
}

TEST_F(TcpClientLinkTest, WithoutTheDatalogSwitchNoFileLineIsWritten)
{
    ConnectNow();
    link_->SendFrame("CMD/A=Y");
    Chunk(S + "A" + E);
    EXPECT_TRUE(record_.files.empty());
}

TEST_F(TcpClientLinkTest, ALostConnectionRaisesTheStopRequestAndIsNotRebuiltByItself)
{
    link_->Activate = true;
    ConnectNow();
    peer_.Drop();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !link_->Connected; }));
    EXPECT_EQ(link_->LinkState, 2);
    EXPECT_EQ(link_->StatusText, "SECSGEM: Disconnected");
    EXPECT_GE(record_.stops, 1);
    EXPECT_TRUE(link_->ReconnectPending);
    EXPECT_FALSE(timer_->Enabled());
    timer_->Advance(60s);
    EXPECT_EQ(timer_->Ticks(), 0);
    EXPECT_EQ(link_->LinkState, 2);

    // Connect again (the operator's next start) makes it.
    ConnectNow();
    EXPECT_EQ(link_->LinkState, 1);
}

// The peer lost in the middle of a frame: the half it sent goes with the connection, and the
// next connection's first frame is taken as it stands, with no fault told.
TEST_F(TcpClientLinkTest, AHalfFrameEndsWithItsConnection)
{
    ConnectNow();
    Chunk(S + "CMD/A=ST");
    EXPECT_EQ(link_->ReadLoopCount, 1);
    peer_.Drop();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !link_->Connected; }));
    EXPECT_EQ(link_->RxBuffer(), "");
    ConnectNow();
    Chunk(S + "CMD/A=STOP" + E);
    EXPECT_EQ(record_.Frames(), std::vector<AnsiString>{S + "CMD/A=STOP" + E});
    EXPECT_TRUE(record_.errors.empty());
    EXPECT_TRUE(record_.logs.empty());
}

// A peer that stops reading while a frame it is owed goes out: the frame is queued whole but not
// taken, so it stays owed. Its bytes must not follow once the peer reads again, or the next send
// would bring it a second copy: the connection is dropped with them, and the next connection
// sends the frame once.
TEST_F(TcpClientLinkTest, AnOwedFrameAStalledPeerDidNotTakeGoesOnceOnTheNextConnection)
{
    ConnectNow();
    // Small system buffers, so that the frame cannot all be taken while the peer reads nothing.
    link_->ClientSocket()->Socket()->Handle()->setSocketOption(
        QAbstractSocket::SendBufferSizeSocketOption, 4096);
    const net::COwedFrames owed(*link_, "\\Software\\Velmarke\\Kavron\\OwedFramesTest");
    const AnsiString body = "EVENT 103 " + AnsiString(600 * 1024, 'x');
    owed.Owe("Event103", body);
    peer_.SetReading(false);
    EXPECT_FALSE(owed.Send({"Event103"}));
    EXPECT_TRUE(owed.IsOwed("Event103"));
    EXPECT_FALSE(link_->Connected);
    peer_.SetReading(true);
    ASSERT_TRUE(peer_.WaitFor([&] { return !peer_.HasClient(); }));
    ConnectNow();
    EXPECT_TRUE(owed.Send({"Event103"}));
    EXPECT_FALSE(owed.IsOwed("Event103"));
    link_->SendFrame("MARK");
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        const auto r = Received();
        return !r.empty() && r.back() == S + "MARK" + E;
    }));
    const auto r = Received();
    EXPECT_EQ(std::count(r.begin(), r.end(), S + body + E), 1);
}

// An absent peer with the link wanted: ten attempts a second apart, then the time-out box.
TEST_F(TcpClientLinkTest, AnAbsentPeerIsTriedTenTimesThenTheLinkGivesUp)
{
    vcl::ScriptedDialogs dialogs;
    ASSERT_TRUE(peer_.SetRefusing(true));
    link_->Activate = true;
    link_->Connect();
    for (int attempt = 1; attempt <= 10; ++attempt) {
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return link_->LinkState == 2 && link_->StatusText == "SECSGEM: Disconnected";
        })) << attempt;
        EXPECT_EQ(link_->RetryCount, attempt);
        timer_->Advance(1000ms);
    }
    EXPECT_EQ(link_->StatusText, "Reconnect timeout");
    EXPECT_EQ(link_->LinkState, 3);
    EXPECT_FALSE(link_->ReconnectPending);
    EXPECT_FALSE(link_->SocketActive());
    EXPECT_EQ(link_->RetryCount, 1);
    EXPECT_FALSE(timer_->Enabled());
    EXPECT_EQ(timer_->Ticks(), 10);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "SECSGEM Disconnected");
    EXPECT_EQ(dialogs.last().text, "Reconnect timeout        \n\n\n\n\n");
    EXPECT_EQ(dialogs.last().flags, vcl::MB_OK | vcl::MB_ICONERROR);
    EXPECT_GE(record_.stops, 10);
}

TEST_F(TcpClientLinkTest, AnInactiveLinkMakesOneAttemptAndNeverTimesOut)
{
    vcl::ScriptedDialogs dialogs;
    ASSERT_TRUE(peer_.SetRefusing(true));
    link_->Connect();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->LinkState == 2; }));
    EXPECT_FALSE(link_->ReconnectPending);
    EXPECT_TRUE(timer_->Enabled());
    timer_->Advance(30s);
    EXPECT_EQ(timer_->Ticks(), 30);
    EXPECT_EQ(link_->LinkState, 2);
    EXPECT_EQ(link_->RetryCount, 1);
    EXPECT_EQ(dialogs.count(), 0u);
}

TEST(TcpClientLinkAddress, TheAddressIsSplitAtItsPointsAndJoinedAgain)
{
    std::atomic<int> retries{10};
    net::TTcpClientLink link("QM", "QM", 8891, retries, std::make_unique<kvtest::FakeLinkTimer>());
    EXPECT_EQ(link.GetIPAddress(), "127.0.0.1");
    struct Case {
        const char* text;
        const char* joined;
    } cases[] = {{"10.1.2.3", "10.1.2.3"},
                 {"10..1.2.3", "10.1.2.3"},
                 {"10.1", "10.1.."},
                 {"a.b.c.d.e", "a.b.c.d"},
                 {"", "..."}};
    for (const auto& c : cases) {
        link.SetIPAddress(c.text);
        EXPECT_EQ(link.GetIPAddress(), c.joined) << c.text;
    }
}

}  // namespace

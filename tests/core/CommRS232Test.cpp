#include "core/CommRS232.h"

#include "platform/serial/ComDevice.h"
#include "platform/serial/SerialPort.h"
#include "tests/support/EventLoop.h"
#include "tests/support/NoticeCounter.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace CommDeviceRS232 {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kPort = 3;  // the COM port the tests map to their pty

using kvtest::Spin;
using kvtest::SpinUntil;

// A link as the device links are written: the base notice first, then its own reads.
class TFrameLink : public TCommRS232 {
public:
    using TCommRS232::Port;
    using TCommRS232::TCommRS232;

    void TriggerEventOnDataAvailable() override
    {
        TCommRS232::TriggerEventOnDataAvailable();
        if (!Connected()) return;
        bool found = false;
        const AnsiString frame = ReadComm('>', true, found);
        if (found) frames.push_back(frame);
    }

    std::vector<AnsiString> frames;
};

// A link that never ends its notice: the reader stays blocked on the hand-shake.
class TStuckLink : public TCommRS232 {
public:
    using TCommRS232::TCommRS232;
    void TriggerEventOnDataAvailable() override { ++notices; }
    int notices = 0;
};

class CommRS232Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == kPort ? pty.DevicePath() : std::string(); });
    }
    void TearDown() override { serial::SetComDeviceResolver({}); }

    bool Open(TCommRS232& comm, const AnsiString& settings = "9600,n,8,1")
    {
        return comm.OpenConnection(kPort, settings, fcKeep);
    }

    // Sends from the far end and waits, without dealing with notices, until the bytes are queued.
    void SendAndWait(TCommRS232& comm, const std::string& bytes)
    {
        ASSERT_TRUE(pty.Send(bytes));
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (comm.BytesInInputBuffer() < bytes.size()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            std::this_thread::sleep_for(1ms);
        }
    }

    kvtest::PtyPair pty;
};

TEST_F(CommRS232Test, StartsClosedWithItsDefaults)
{
    TCommRS232 comm(nullptr);
    EXPECT_EQ(comm.PortNumber(), 1);
    EXPECT_EQ(comm.BufferSizeInput(), 40000);
    EXPECT_EQ(comm.BufferSizeOutput(), 40000);
    EXPECT_FALSE(comm.Connected());
    const DCB& dcb = comm.CommSettings();
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, serial::NOPARITY);
    EXPECT_EQ(dcb.StopBits, serial::ONESTOPBIT);
    EXPECT_EQ(dcb.XonLim, 150);
    EXPECT_EQ(dcb.XonChar, '0');
    EXPECT_EQ(dcb.ErrorChar, '~');
    const COMMTIMEOUTS& t = comm.CommTimeouts();
    EXPECT_EQ(t.ReadIntervalTimeout, 25u);
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 30u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 1000u);
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 25u);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 5000u);

    // Closed: nothing to close, purge, count, read or write.
    EXPECT_FALSE(comm.CloseConnection());
    EXPECT_FALSE(comm.ClearCommBuffer(true, true));
    EXPECT_EQ(comm.BytesInInputBuffer(), 0u);
    EXPECT_EQ(comm.ReadComm(), "");
    EXPECT_EQ(comm.WriteComm("x"), 0u);
    EXPECT_EQ(comm.WriteComm('x', true), 0u);
}

TEST_F(CommRS232Test, OpenRules)
{
    TCommRS232 comm(nullptr);
    EXPECT_FALSE(comm.OpenConnection(0, "9600,n,8,1", fcKeep));
    EXPECT_EQ(comm.PortNumber(), 1);                                     // port 0 changes nothing
    EXPECT_FALSE(comm.OpenConnection(kPort + 1, "9600,n,8,1", fcKeep));  // no device
    EXPECT_FALSE(comm.Connected());

    ASSERT_TRUE(Open(comm));
    EXPECT_TRUE(comm.Connected());
    EXPECT_FALSE(comm.OpenConnection(7, "9600,n,8,1", fcKeep));  // open already
    EXPECT_TRUE(comm.Connected());
    EXPECT_EQ(comm.PortNumber(), 7);  // the number is taken all the same
    EXPECT_TRUE(comm.CloseConnection());
    EXPECT_FALSE(comm.Connected());
    EXPECT_FALSE(comm.CloseConnection());

    // Text that does not parse, or a format a Linux line cannot take, fails the open and leaves
    // the device closed, so the next open has it.
    EXPECT_FALSE(Open(comm, "9600,q,8,1"));
    EXPECT_FALSE(Open(comm, "9600,n,8,1.5"));
    EXPECT_FALSE(comm.Connected());
    EXPECT_TRUE(Open(comm));
}

TEST_F(CommRS232Test, FlowControlTable)
{
    struct Case {
        EnumFlowControl flow;
        bool cts, dsr, outX, inX;
        std::uint8_t dtr, rts;
    };
    const Case cases[] = {
        {fcXonXoff, false, false, true, true, serial::DTR_CONTROL_ENABLE,
         serial::RTS_CONTROL_ENABLE},
        {fcHardware, true, true, false, false, serial::DTR_CONTROL_HANDSHAKE,
         serial::RTS_CONTROL_HANDSHAKE},
        {fcNone, false, false, false, false, serial::DTR_CONTROL_ENABLE,
         serial::RTS_CONTROL_ENABLE},
        {static_cast<EnumFlowControl>(7), false, false, false, false, serial::DTR_CONTROL_ENABLE,
         serial::RTS_CONTROL_ENABLE},
    };
    TCommRS232 comm(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flow));
        ASSERT_TRUE(comm.SetCommSettings(fcHardware == c.flow ? fcXonXoff : fcHardware));
        ASSERT_TRUE(comm.SetCommSettings(c.flow));  // closed: stored for the next open
        const DCB& d = comm.CommSettings();
        EXPECT_EQ(d.fOutxCtsFlow, c.cts);
        EXPECT_EQ(d.fOutxDsrFlow, c.dsr);
        EXPECT_EQ(d.fOutX, c.outX);
        EXPECT_EQ(d.fInX, c.inX);
        EXPECT_EQ(d.fDtrControl, c.dtr);
        EXPECT_EQ(d.fRtsControl, c.rts);
    }
    EXPECT_FALSE(comm.SetCommSettings(AnsiString("fast")));
}

// The first open reads the line's own format before the text is laid over it; an open with the
// held settings writes only the settings that changed. The time-outs are written at every open
// until they are set on an open port; from then on an open reads the port's.
TEST_F(CommRS232Test, HeldSettingsAcrossOpens)
{
    {
        TCommRS232 comm(nullptr);
        ASSERT_TRUE(Open(comm, "19200,n,8,2"));
    }  // the pty keeps its line format across the port's closes

    TFrameLink comm(nullptr);
    ASSERT_TRUE(comm.OpenConnection(kPort));
    EXPECT_EQ(comm.CommSettings().BaudRate, 19200u);
    EXPECT_EQ(comm.CommSettings().StopBits, serial::TWOSTOPBITS);
    EXPECT_EQ(comm.Port().GetCommTimeouts().WriteTotalTimeoutConstant, 5000u);

    ASSERT_TRUE(comm.CloseConnection());
    ASSERT_TRUE(comm.SetCommSettings(AnsiString("4800,n,8,1")));  // closed: held
    comm.Port().SetCommTimeouts(COMMTIMEOUTS{});
    ASSERT_TRUE(comm.OpenConnection(0));
    EXPECT_EQ(comm.PortNumber(), int(kPort));
    DCB line;
    ASSERT_TRUE(comm.Port().GetCommState(line));
    EXPECT_EQ(line.BaudRate, 4800u);
    EXPECT_EQ(comm.Port().GetCommTimeouts().WriteTotalTimeoutConstant, 5000u);  // again

    COMMTIMEOUTS t = comm.CommTimeouts();
    t.WriteTotalTimeoutConstant = 777;
    EXPECT_TRUE(comm.SetCommSettings(t));  // open: written at once
    EXPECT_EQ(comm.Port().GetCommTimeouts().WriteTotalTimeoutConstant, 777u);
    ASSERT_TRUE(comm.CloseConnection());
    t.WriteTotalTimeoutConstant = 888;
    comm.Port().SetCommTimeouts(t);
    ASSERT_TRUE(comm.OpenConnection(0));
    EXPECT_EQ(comm.CommTimeouts().WriteTotalTimeoutConstant, 888u);
}

TEST_F(CommRS232Test, LongWriteLeavesInChunksOfTheOutputSize)
{
    TFrameLink comm(nullptr);
    ASSERT_TRUE(Open(comm));
    std::vector<std::size_t> chunks;
    comm.Port().SetWriteChunkObserver([&](std::size_t n) { chunks.push_back(n); });
    AnsiString data(100000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);

    std::string received;
    std::thread far([&] { received = pty.Receive(data.size(), 20000); });
    const unsigned long written = comm.WriteComm(data);
    far.join();

    EXPECT_EQ(written, data.size());
    EXPECT_EQ(chunks, (std::vector<std::size_t>{40000, 40000, 20000}));
    EXPECT_TRUE(received == data);
    EXPECT_EQ(comm.WriteComm(nullptr, 0), 0u);
}

TEST_F(CommRS232Test, ShortWriteFiresTheTimeOutAndReturnsWhatWentOut)
{
    TCommRS232 comm(nullptr);
    int timeouts = 0;
    comm.OnCommTimeout = [&](vcl::TObject* sender) {
        EXPECT_EQ(sender, &comm);
        ++timeouts;
    };
    COMMTIMEOUTS t;
    t.WriteTotalTimeoutConstant = 50;  // nobody reads the far end: the line fills up
    ASSERT_TRUE(comm.SetCommSettings(t));
    ASSERT_TRUE(Open(comm));
    const unsigned long written = comm.WriteComm(AnsiString(100000, 'x'));
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, 100000u);
    EXPECT_EQ(timeouts, 1);
}

TEST_F(CommRS232Test, Reads)
{
    TCommRS232 comm(nullptr);
    ASSERT_TRUE(Open(comm));
    bool found = false;
    EXPECT_EQ(comm.ReadComm('>', false, found), "");  // nothing queued: no wait
    EXPECT_FALSE(found);

    SendAndWait(comm, ">abc");
    EXPECT_EQ(comm.ReadComm('>', false, found), "");  // terminator first: the empty text
    EXPECT_TRUE(found);
    EXPECT_EQ(comm.ReadComm('>', false, found), "abc");
    EXPECT_FALSE(found);

    SendAndWait(comm, "0123456789");
    unsigned long count = 0;
    EXPECT_EQ(comm.ReadComm(4, count), "0123");
    EXPECT_EQ(count, 4u);
    comm.setBufferSizeInput(3);  // the cap of one read
    EXPECT_EQ(comm.ReadComm(), "456");
    EXPECT_EQ(comm.ReadComm(0, count), "789");
    EXPECT_EQ(count, 3u);
}

TEST_F(CommRS232Test, NulEndsTheTextAndTheNextMessageIsReadNext)
{
    TCommRS232 comm(nullptr);
    std::vector<AnsiString> texts;
    comm.OnDataAvailable = [&](vcl::TObject*) { texts.push_back(comm.ReadComm()); };
    ASSERT_TRUE(Open(comm));
    ASSERT_TRUE(pty.Send(std::string("A\0B\0", 4)));
    ASSERT_TRUE(SpinUntil([&] { return texts.size() >= 2; }));
    Spin(50ms);
    EXPECT_EQ(texts, (std::vector<AnsiString>{"A", "B"}));
    EXPECT_EQ(comm.BytesInInputBuffer(), 0u);
}

TEST_F(CommRS232Test, HandlerThatNeverReadsRunsElevenTimes)
{
    TCommRS232 comm(nullptr);
    int runs = 0;
    comm.OnDataAvailable = [&](vcl::TObject* sender) {
        EXPECT_EQ(sender, &comm);
        ++runs;
    };
    ASSERT_TRUE(Open(comm));
    ASSERT_TRUE(pty.Send("hello"));
    ASSERT_TRUE(SpinUntil([&] { return runs >= 11; }));
    Spin(100ms);  // the notice and ten nested re-fires, then the reader is let go
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(comm.BytesInInputBuffer(), 5u);
}

// A link that reads after the base notice nests ten deep first and then reads one frame per level
// while unwinding: eleven frames of a burst of twelve in the first notice, and the twelfth in the
// notice the reader raises for what is still queued, not when the next byte comes.
TEST_F(CommRS232Test, LinkReadingAfterTheBaseTakesEveryFrameOfABurst)
{
    TFrameLink comm(nullptr);
    ASSERT_TRUE(Open(comm));
    ASSERT_TRUE(pty.Send("a>b>c>d>e>f>g>h>i>j>k>l>"));
    ASSERT_TRUE(SpinUntil([&] { return comm.frames.size() >= 12; }));
    EXPECT_EQ(comm.frames, (std::vector<AnsiString>{"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                                    "j", "k", "l"}));
    EXPECT_EQ(comm.BytesInInputBuffer(), 0u);

    ASSERT_TRUE(pty.Send("m>"));
    ASSERT_TRUE(SpinUntil([&] { return comm.frames.size() >= 13; }));
    EXPECT_EQ(comm.frames.back(), "m");
}

TEST_F(CommRS232Test, CloseWhileTheReaderWaitsForTheHandShakeReturnsPromptly)
{
    TStuckLink comm(nullptr);
    ASSERT_TRUE(Open(comm));
    ASSERT_TRUE(pty.Send("x"));
    ASSERT_TRUE(SpinUntil([&] { return comm.notices > 0; }));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(comm.CloseConnection());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_FALSE(comm.Connected());
}

TEST_F(CommRS232Test, NoEventAfterClose)
{
    kvtest::NoticeCounter notices;
    TCommRS232 comm(nullptr);
    int data = 0, timeouts = 0;
    std::vector<long> errors;
    comm.OnDataAvailable = [&](vcl::TObject*) { ++data; };
    comm.OnCommTimeout = [&](vcl::TObject*) { ++timeouts; };
    comm.OnErrorOccured = [&](vcl::TObject*, long code) { errors.push_back(code); };
    ASSERT_TRUE(Open(comm));
    SendAndWait(comm, "x");
    ASSERT_TRUE(notices.WaitForPosts(1));  // queued, and not yet delivered
    ASSERT_TRUE(comm.CloseConnection());
    comm.TriggerEventOnCommTimeout();
    comm.TriggerEventOnErrorOccured(serial::CE_FRAME);
    comm.TriggerEventOnDataAvailable();
    Spin(50ms);
    ASSERT_TRUE(Open(comm));  // a notice of the old open stays dropped in the new one too
    Spin(100ms);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(timeouts, 0);
    EXPECT_TRUE(errors.empty());

    // While open, a failed wait of the reader arrives as the error event.
    pty.HangUp();
    ASSERT_TRUE(SpinUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors, std::vector<long>{EIO});
    EXPECT_TRUE(comm.CloseConnection());
}

TEST_F(CommRS232Test, OwnerFreesAnOpenComponent)
{
    auto* owner = new vcl::TComponent(nullptr);
    auto* comm = new TCommRS232(owner);
    ASSERT_TRUE(Open(*comm));
    ASSERT_TRUE(pty.Send("x"));
    delete owner;  // closes the port with the component; the pending notice goes nowhere
    Spin(50ms);
    TCommRS232 again(nullptr);
    EXPECT_TRUE(Open(again));
}

}  // namespace
}  // namespace CommDeviceRS232

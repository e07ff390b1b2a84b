#include "platform/serial/ComDevice.h"
#include "platform/registry/Registry.h"
#include "platform/serial/SerialPort.h"
#include "tests/support/EventLoop.h"
#include "tests/support/NoticeCounter.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace serial {
namespace {

using namespace std::chrono_literals;

using kvtest::Spin;
using kvtest::SpinUntil;

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(port.OpenDevice(pty.DevicePath(), &error)) << error;
    }

    // Sends from the far end and waits, without dealing with notices, until the port has the
    // bytes queued.
    void SendAndWait(const std::string& bytes)
    {
        ASSERT_TRUE(pty.Send(bytes));
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (port.QueryStatus().inQueue < bytes.size()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            std::this_thread::sleep_for(1ms);
        }
    }

    kvtest::NoticeCounter notices;  // outlives the port, whose reader posts to it
    kvtest::PtyPair pty;
    SerialPort port;
};

TEST_F(SerialPortTest, LongWriteLeavesInChunksOfTheOutputSize)
{
    std::string data(100000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
    std::vector<std::size_t> chunks;
    port.SetWriteChunkObserver([&](std::size_t n) { chunks.push_back(n); });
    COMMTIMEOUTS t;
    t.WriteTotalTimeoutConstant = 5000;
    t.WriteTotalTimeoutMultiplier = 25;
    port.SetCommTimeouts(t);

    std::string received;
    std::thread far([&] { received = pty.Receive(data.size(), 20000); });
    const WriteResult r = port.Write(data.data(), data.size());
    far.join();

    EXPECT_EQ(r.written, data.size());
    EXPECT_EQ(r.error, 0);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(chunks, (std::vector<std::size_t>{40000, 40000, 20000}));
    EXPECT_TRUE(received == data);
}

TEST_F(SerialPortTest, WriteOfNothingSendsNothing)
{
    int chunks = 0;
    port.SetWriteChunkObserver([&](std::size_t) { ++chunks; });
    EXPECT_EQ(port.Write("", 0).written, 0u);
    EXPECT_EQ(chunks, 0);
}

struct TerminatorCase {
    std::string input;
    unsigned char terminator;
    bool cut;
    std::string text;
    bool found;
    std::string rest;  // still queued afterwards
};

TEST_F(SerialPortTest, ReadUpToTerminator)
{
    const TerminatorCase cases[] = {
        {">abc", '>', false, "", true, "abc"},  // terminator first: empty either way
        {">abc", '>', true, "", true, "abc"},
        {"ABC>DE", '>', false, "ABC>", true, "DE"},
        {"ABC>DE", '>', true, "ABC", true, "DE"},
        {"ABC", '>', true, "ABC", false, ""},
        {std::string("AB\0C>", 5), '>', true, "AB", false, "C>"},  // NUL ends, rest stays
        {std::string("ok\0next", 7), '\0', true, "ok", true, "next"},
        {"R\r\n", '\r', false, "R\r", true, "\n"},
    };
    for (const TerminatorCase& c : cases) {
        SCOPED_TRACE(c.input);
        SendAndWait(c.input);
        const ReadResult r = port.ReadUntil(c.terminator, c.cut);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(port.ReadCounted(0).text, c.rest);
        EXPECT_EQ(port.QueryStatus().inQueue, 0u);
    }
}

TEST_F(SerialPortTest, CountedReadTakesOnlyWhatIsQueued)
{
    EXPECT_EQ(port.ReadCounted(0).consumed, 0u);  // nothing queued: no wait, nothing
    SendAndWait("0123456789");
    const ReadResult first = port.ReadCounted(4);
    EXPECT_EQ(first.text, "0123");
    EXPECT_EQ(first.consumed, 4u);
    EXPECT_EQ(port.ReadCounted(0).text, "456789");
}

TEST_F(SerialPortTest, NulEndsTheTextAndTheNextMessageStaysQueued)
{
    std::vector<std::string> texts;
    port.SetOnDataAvailable([&] {
        texts.push_back(port.ReadCounted(0).text);
        port.DataProcessed();
    });
    ASSERT_TRUE(pty.Send(std::string("A\0B\0", 4)));
    ASSERT_TRUE(SpinUntil([&] { return texts.size() >= 2; }));
    Spin(50ms);
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(port.QueryStatus().inQueue, 0u);
}

TEST_F(SerialPortTest, HandlerThatNeverReadsRunsTheNoticeAndTenNestedRefires)
{
    int runs = 0;
    port.SetOnDataAvailable([&] {
        ++runs;
        port.DataProcessed();
    });
    ASSERT_TRUE(pty.Send("hello"));
    ASSERT_TRUE(SpinUntil([&] { return runs >= 11; }));
    Spin(100ms);  // the reader was let go: queued bytes alone announce nothing more
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(port.QueryStatus().inQueue, 5u);

    ASSERT_TRUE(pty.Send("!"));  // the next byte announces them again
    ASSERT_TRUE(SpinUntil([&] { return runs >= 22; }));
    EXPECT_EQ(port.ReadCounted(0).text, "hello!");
}

TEST_F(SerialPortTest, CloseWhileTheReaderWaitsForTheNoticeReturnsAtOnce)
{
    bool notified = false;
    port.SetOnDataAvailable([&] { notified = true; });  // never ends the notice
    ASSERT_TRUE(pty.Send("x"));
    ASSERT_TRUE(SpinUntil([&] { return notified; }));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(port.Close());
    const auto took = std::chrono::steady_clock::now() - start;
    // The close does not wait for the reader's hand-shake; the bound only allows for a slow,
    // sanitised build.
    EXPECT_LT(took, 500ms);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Close());
}

TEST_F(SerialPortTest, NoEventAfterClose)
{
    int runs = 0;
    int errors = 0;
    port.SetOnDataAvailable([&] {
        ++runs;
        port.DataProcessed();
    });
    port.SetOnReaderError([&](int) { ++errors; });
    SendAndWait("x");
    ASSERT_TRUE(notices.WaitForPosts(1));  // queued, and not yet delivered
    ASSERT_TRUE(port.Close());
    ASSERT_TRUE(port.OpenDevice(pty.DevicePath()));  // a notice of the old open stays dropped
    Spin(100ms);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(port.ReadCounted(0).consumed, 0u);  // the close discarded the input
}

TEST_F(SerialPortTest, HangUpIsReportedOnceAndTheCloseStillWorks)
{
    std::vector<int> errors;
    port.SetOnReaderError([&](int code) { errors.push_back(code); });
    pty.HangUp();
    ASSERT_TRUE(SpinUntil([&] { return !errors.empty(); }));
    Spin(500ms);  // the reader keeps looking, without repeating the report
    EXPECT_EQ(errors, std::vector<int>{EIO});
    EXPECT_TRUE(port.Close());
}

// A pseudo-terminal keeps the speed and the stop bits but always has 8 data bits and no parity;
// the full mapping of formats is tested on termios records.
TEST_F(SerialPortTest, LineSettingsReachTheDevice)
{
    DCB dcb;
    dcb.BaudRate = 19200;
    dcb.StopBits = TWOSTOPBITS;
    std::string error;
    ASSERT_TRUE(port.SetCommState(dcb, &error)) << error;
    DCB back;
    ASSERT_TRUE(port.GetCommState(back));
    EXPECT_EQ(back.BaudRate, 19200u);
    EXPECT_EQ(back.StopBits, TWOSTOPBITS);

    dcb.ByteSize = 5;  // 2 stop bits with 5 data bits would be 1.5 on the wire
    EXPECT_FALSE(port.SetCommState(dcb, &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(port.GetCommState(back));
    EXPECT_EQ(back.BaudRate, 19200u);  // the line is unchanged
}

TEST(ComDevice, PortNumbersMapToDevices)
{
    kvtest::PtyPair pty;
    SetTestDeviceMap("com7=" + pty.DevicePath() + ";COM8=/dev/null");
    EXPECT_EQ(DefaultComDevice(1), "/dev/ttyS0");
    EXPECT_EQ(DefaultComDevice(12), "/dev/ttyS11");
    EXPECT_EQ(DefaultComDevice(0), "");
    EXPECT_EQ(ComDevice(7), pty.DevicePath());

    SerialPort port;
    std::string error;
    ASSERT_TRUE(port.Open(7, &error)) << error;
    EXPECT_EQ(port.DevicePath(), pty.DevicePath());
    EXPECT_FALSE(port.Open(7));  // open already
    port.Close();
    EXPECT_FALSE(port.Open(8, &error));  // not a serial line
    EXPECT_FALSE(error.empty());

    SetComDeviceResolver([](unsigned n) { return n == 2 ? std::string("/dev/elsewhere") : ""; });
    EXPECT_EQ(ComDevice(2), "/dev/elsewhere");
    EXPECT_FALSE(port.Open(3));  // the resolver names no device
    SetComDeviceResolver(nullptr);
    EXPECT_EQ(ComDevice(7), pty.DevicePath());
    SetTestDeviceMap("");
}

// The station's table in the registry names the device of a port; the test map still wins, and a
// port the table does not name (or names with a value of another type) keeps the built-in one.
TEST(ComDevice, RegistryTableNamesDevices)
{
    kvtest::PtyPair pty;
    {
        registry::TRegistry reg;
        reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\SerialPorts", true));
        reg.WriteString("COM5", " " + pty.DevicePath() + " ");
        reg.WriteString("COM6", "/dev/from-registry");
        reg.WriteInteger("COM4", 3);
    }
    SetTestDeviceMap("COM6=/dev/from-map");
    EXPECT_EQ(DefaultComDevice(5), pty.DevicePath());
    EXPECT_EQ(DefaultComDevice(6), "/dev/from-map");
    EXPECT_EQ(DefaultComDevice(4), "/dev/ttyS3");
    EXPECT_EQ(DefaultComDevice(2), "/dev/ttyS1");
    SetTestDeviceMap("");
    EXPECT_EQ(DefaultComDevice(6), "/dev/from-registry");

    SerialPort port;
    std::string error;
    ASSERT_TRUE(port.Open(5, &error)) << error;
    EXPECT_EQ(port.DevicePath(), pty.DevicePath());
    EXPECT_TRUE(port.Close());

    registry::TRegistry reg;
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    reg.DeleteKey("\\Software\\Velmarke\\Kavron\\SerialPorts");
}

}  // namespace
}  // namespace serial

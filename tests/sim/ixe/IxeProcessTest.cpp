// The IXE controller simulator as its own process beside the soft-PLC simulator: its line through
// the --link path, the reference bits it sets and the remote request it answers, its knobs and
// its refusal of options it does not know.
#include "sim/softplc/ControlClient.h"
#include "tests/support/SoftPlcProcess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs the soft PLC and the IXE controller simulator as child processes and checks the simulator
// from both ends of its work: the serial-style line at the link path and the PLC bits it reads and
// sets. The two tests that use the line connect to the PLC first, then start the simulator with
// the PLC's control path, and open the line only after the simulator's own control socket accepts.
// Commands travel between bytes 02 and 03, and their three-byte answers are compared with kAck or
// kNak.
std::string ControlPath() { return kvtest::Home() + "/ixe.ctl"; }
std::string LinkPath() { return kvtest::Home() + "/ixe.dev"; }

class IxeProcess : public kvtest::ChildProcess {
public:
    explicit IxeProcess(std::vector<std::string> args) : ChildProcess(WithPath(std::move(args))) {}

private:
    // Static because it runs while the base class is still being constructed.
    static std::vector<std::string> WithPath(std::vector<std::string> args)
    {
        args.insert(args.begin(), KAVRON_IXE_EXE);
        return args;
    }
};

// Gathers a reply that may arrive in pieces. When nothing comes for 5 seconds it returns what it
// has, so a missing answer fails the comparison instead of hanging the test.
std::string Read(int fd, std::size_t count)
{
    std::string got;
    char buf[16];
    while (got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        // Asking for no more than is still wanted leaves the bytes of a following reply for the
        // next call.
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, count - got.size()));
        if (n > 0) got.append(buf, std::size_t(n));
    }
    return got;
}

const std::string kAck("\x02\x06\x03", 3);
const std::string kNak("\x02\x15\x03", 3);

TEST(IxeProcess, AnswersSetsReferenceBitsAndTheRemoteRequest)
{
    kvtest::SoftPlcProcess plc;
    softplc::ControlClient plcControl;
    ASSERT_TRUE(plcControl.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    // With --nak the simulator refuses 2SE, although the same command for axis 1 is accepted
    // below.
    IxeProcess sim({"--control", ControlPath(), "--link", LinkPath(), "--plc",
                    kvtest::SoftPlcControlPath(), "--nak", "2SE"});
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(ControlPath(), 10s));
    EXPECT_EQ(control.Command("PING").text, "ixe");

    const int fd = ::open(LinkPath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    tcgetattr(fd, &t);
    // Without raw mode the terminal layer would hold input back until a newline, which no reply
    // contains, and treat byte 03 as the interrupt character.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);

    const auto send = [fd](const std::string& command) {
        // "1-20" goes out as six bytes: 02, the four characters, 03.
        const std::string frame = "\x02" + command + "\x03";
        return ::write(fd, frame.data(), frame.size()) == ssize_t(frame.size());
    };
    ASSERT_TRUE(send("2SE"));
    EXPECT_EQ(Read(fd, 3), kNak);
    ASSERT_TRUE(send("1-20"));  // axis 1 is not powered on: no homing
    EXPECT_EQ(Read(fd, 3), kNak);
    EXPECT_EQ(plcControl.Command("GET E5.1").text, "0");
    ASSERT_TRUE(send("1SE"));
    EXPECT_EQ(Read(fd, 3), kAck);
    ASSERT_TRUE(send("1-20"));
    EXPECT_EQ(Read(fd, 3), kAck);
    // Read straight after the reply without waiting, so the bit must be set before the simulator
    // acknowledges.
    EXPECT_EQ(plcControl.Command("GET E5.1").text, "1");

    // No frame is sent here: raising the PLC output alone must bring an acknowledgement down the
    // line.
    EXPECT_TRUE(plcControl.Command("SET A16.6 1").ok);
    EXPECT_EQ(Read(fd, 3), kAck);
    const auto log = control.Command("LOG");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"2SE", "1-20", "REFUSED axis 1 not enabled",
                                                   "1SE", "1-20", "REMOTE"}));
    ::close(fd);
}

// The controller takes only its command set: every other frame is refused, as the controller
// would, and changes nothing.
TEST(IxeProcess, WhatIsNoCommandOfTheControllerIsRefused)
{
    kvtest::SoftPlcProcess plc;
    softplc::ControlClient plcControl;
    ASSERT_TRUE(plcControl.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    IxeProcess sim(
        {"--control", ControlPath(), "--link", LinkPath(), "--plc", kvtest::SoftPlcControlPath()});
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(ControlPath(), 10s));
    const int fd = ::open(LinkPath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    // The rows share one simulator and run in order, so state carries over: 4SE comes before 4+40,
    // and 4SA last acts on what that left. The empty command sends just 02 03 and still gets an
    // answer.
    const struct {
        const char* command;
        const std::string& answer;
    } cases[] = {
        {"", kNak},     {"hello world", kNak}, {"7SE", kNak},     {"0SE", kNak}, {"5SE", kAck},
        {"5+40", kNak}, {"5P18S80", kNak},     {"5P18S40", kAck}, {"1se", kNak}, {"QPS", kAck},
        {"LP1", kAck},  {"QP01N01A", kAck},    {"QP01N01", kNak}, {"4SE", kAck}, {"4+40", kAck},
        {"4SA", kAck},  {"4P18S80", kNak},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string frame = std::string("\x02") + c.command + "\x03";
        ASSERT_EQ(::write(fd, frame.data(), frame.size()), ssize_t(frame.size()));
        EXPECT_EQ(Read(fd, 3), c.answer);
    }
    EXPECT_EQ(plcControl.Command("GET E21.7").text, "0") << "4SA dropped the pocket";
    ::close(fd);
}

TEST(IxeProcess, RefusesWhatItDoesNotKnow)
{
    // A misspelt option, a missing value, a bad value and an argument without an option. No soft
    // PLC runs here, so status 2 has to come without one.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--nack", "1SE"}, std::vector<std::string>{"--split"},
          std::vector<std::string>{"--split", "x"}, std::vector<std::string>{"stray"}}) {
        IxeProcess sim(args);
        EXPECT_EQ(sim.Wait(), 2) << args[0];
    }
}

}  // namespace

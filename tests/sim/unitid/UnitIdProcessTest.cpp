// The unit-ID tester simulator as its own process: its line through the --link path, its
// control socket, and its refusal of options it does not know.
#include "sim/softplc/ControlClient.h"
#include "tests/support/SoftPlcProcess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Drives the unit-ID simulator as a child process, sending an ID over the device link and commands
// over the control socket, then checks that the log agrees with both. Both paths lie under the
// test home directory, and the device is opened only after the control connection stands. Wrong
// options must end the process with status 2.
std::string ControlPath() { return kvtest::Home() + "/unitid.ctl"; }
std::string LinkPath() { return kvtest::Home() + "/unitid.dev"; }

// One simulator process; stopped when the object goes.
class UnitIdProcess : public kvtest::ChildProcess {
public:
    explicit UnitIdProcess(std::vector<std::string> args) : ChildProcess(WithPath(std::move(args)))
    {
    }

private:
    // Static because it runs while the base class is still waiting for its arguments, before the
    // object exists.
    static std::vector<std::string> WithPath(std::vector<std::string> args)
    {
        args.insert(args.begin(), KAVRON_UNITID_EXE);
        return args;
    }
};

// Takes one byte at a time so that nothing after the NUL is consumed. Each byte may take 5 s; on a
// timeout the part received so far is returned without a NUL.
std::string ReadUntilNul(int fd)
{
    std::string got;
    char c = 0;
    while (got.find('\0') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        if (::read(fd, &c, 1) == 1) got.push_back(c);
    }
    return got;
}

TEST(UnitIdProcess, AnswersTheLineAndItsControlSocket)
{
    UnitIdProcess sim({"--control", ControlPath(), "--link", LinkPath(), "--reply", "OK {id}"});
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(ControlPath(), 10s));
    EXPECT_EQ(control.Command("PING").text, "unitid");

    const int fd = ::open(LinkPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "AB45\r", 5), 5);
    // Length 8 counts the seven characters of "OK AB45" and the closing NUL. The CR ends the ID
    // and is not part of {id}.
    EXPECT_EQ(ReadUntilNul(fd), std::string("OK AB45\0", 8));
    ::close(fd);

    const auto log = control.Command("LOG");
    ASSERT_TRUE(log.ok);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ID AB45", "REPLY OK AB45"}));
    EXPECT_FALSE(control.Command("FAULT SPLIT many").ok);
    EXPECT_TRUE(control.Command("QUIT").ok);
    EXPECT_EQ(sim.Wait(), 0);
    // symlink_status looks at the link itself. A plain exists() follows it and would also report
    // false for a link left dangling.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(LinkPath())));
}

TEST(UnitIdProcess, RefusesWhatItDoesNotKnow)
{
    // The first element names its type so that the braced list can be deduced; the others convert
    // to it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--garble"}, {"--control"}, {"stray"}, {"--reply", "bad\\q"}}) {
        UnitIdProcess sim(args);
        EXPECT_EQ(sim.Wait(), 2) << args[0];
    }
}

}  // namespace

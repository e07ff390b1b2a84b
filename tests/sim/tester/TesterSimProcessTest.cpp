// The tester simulator as its own program: its options, its pty and its control channel.
#include "sim/softplc/ControlClient.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs the tester simulator as a child process and talks to it over two channels: a pty that
// carries the tester's line and a socket that takes control commands. Each full session starts the
// program, connects the control client, opens the pty through its link and then compares the exact
// bytes that come back. It ends with QUIT and an exit status of 0. Bad options must end the
// program with status 2 before any of this.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Returns the child's pid, or -1 when it could not be spawned. The argv pointers refer into `all`,
// so that vector must stay unchanged until posix_spawn has returned.
pid_t Start(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {KAVRON_TESTERSIM_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Polls for up to about 5 s (500 tries, 10 ms apart), then kills and reaps the child so that a
// hung simulator cannot block the test run. A timeout or a death by signal gives -1, which no exit
// status can equal.
int Wait(pid_t pid)
{
    int status = 0;
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Returns once at least `count` bytes have come, or with whatever is there after 5 s. One read may
// take up to 256 bytes, so the result can be longer than `count`, and surplus bytes then fail the
// caller's comparison. The descriptor is non-blocking, so a failed read is simply tried again.
std::string ReadFor(int fd, std::size_t count)
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) got.append(buf, std::size_t(n));
    }
    return got;
}

// The handler's end of the simulator's line, raw; -1 when it cannot be opened.
int OpenRaw(const std::string& link)
{
    const int fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        close(fd);
        return -1;
    }
    // Raw mode stops the terminal layer from echoing, translating CR and LF or holding bytes back
    // until a line ends. The protocol's ESC, NUL and CR bytes would not survive otherwise.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

TEST(TesterSimProcess, RefusesUnknownOptionsAndBadValues)
{
    EXPECT_EQ(Wait(Start({"--control", "c.sock", "--garbel", "1"})), 2);
    EXPECT_EQ(Wait(Start({"--control", "c.sock", "--type", "9"})), 2);
    EXPECT_EQ(Wait(Start({"--control", "c.sock", "--drop", "x"})), 2);
    EXPECT_EQ(Wait(Start({"--type", "1"})), 2);  // no control socket
}

TEST(TesterSimProcess, PlaysATesterOnItsPtyAndTakesControlCommands)
{
    const std::string control = (std::filesystem::current_path() / "tester.sock").string();
    const std::string link = (std::filesystem::current_path() / "tester.pty").string();
    const pid_t pid = Start({"--control", control, "--link", link});
    ASSERT_GT(pid, 0);
    softplc::ControlClient client;
    ASSERT_TRUE(client.ConnectWithin(control, 10s));
    // OpenRaw tries only once, so the link has to exist by the time the control socket accepts a
    // connection.
    const int fd = OpenRaw(link);
    ASSERT_GE(fd, 0);

    EXPECT_TRUE(client.Command("RESULT 12").ok);
    // The explicit length 6 keeps the NUL inside the expected string. The literal is split after
    // \x1b because the C that follows is a hex digit and would join the escape.
    EXPECT_EQ(ReadFor(fd, 6), std::string("\x1b"
                                          "C12\0\x83",
                                          6));
    // A dropped result never reaches the line; the next one does.
    EXPECT_TRUE(client.Command("SET dropresult=1").ok);
    EXPECT_TRUE(client.Command("RESULT 7").ok);
    EXPECT_TRUE(client.Command("RESULT 12").ok);
    EXPECT_EQ(ReadFor(fd, 6), std::string("\x1b"
                                          "C12\0\x83",
                                          6));

    // Two commands go out in one write. The log below must list them as two entries, so the
    // simulator has to cut the stream at ESC itself.
    const std::string menu = "\x1bJM203\x1bX";
    ASSERT_EQ(write(fd, menu.data(), menu.size()), ssize_t(menu.size()));
    EXPECT_EQ(ReadFor(fd, 7), std::string("BIN1 0\0", 7));

    const auto log = client.Command("LOG");
    EXPECT_TRUE(log.ok);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"<ESC>JM203", "<ESC>X"}));
    EXPECT_FALSE(client.Command("SET bogus=1").ok);
    EXPECT_FALSE(client.Command("FLY").ok);
    EXPECT_TRUE(client.Command("QUIT").ok);
    close(fd);
    EXPECT_EQ(Wait(pid), 0);
}

TEST(TesterSimProcess, AsTheQMHostItBooksReelReportsAsItsKnobsSay)
{
    const std::string control = (std::filesystem::current_path() / "qm.sock").string();
    const std::string link = (std::filesystem::current_path() / "qm.pty").string();
    const pid_t pid =
        Start({"--control", control, "--link", link, "--type", "5", "--reelrefuse", "1"});
    ASSERT_GT(pid, 0);
    softplc::ControlClient client;
    ASSERT_TRUE(client.ConnectWithin(control, 10s));
    const int fd = OpenRaw(link);
    ASSERT_GE(fd, 0);
    // Z is built by count, since a string made from the literal "\0" would be empty.
    const std::string E = "\x1b", Z(1, '\0');
    // A failed ASSERT_EQ leaves only this lambda, not the test, which carries on with the next
    // step.
    const auto send = [fd](const std::string& bytes) {
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    };

    send(E + "TCR,3,C,B,A,1000\r\n");
    // Ten bytes: ESC, the eight characters of TCR,3,-1 and the NUL. The --reelrefuse 1 option uses
    // itself up on this report, so the DDAR after it gets 00.
    EXPECT_EQ(ReadFor(fd, 10), E + "TCR,3,-1" + Z);
    send(E + "DDAR,2,F1,F2,F3,F4,3800,F1;3800\r\n");
    EXPECT_EQ(ReadFor(fd, 11), E + "DDAR,2,00" + Z);
    EXPECT_TRUE(client.Command("SET reelsilent=1").ok);
    send(E + "DTAR,1,A,B,C,5,L1;5\r\n");
    // Once the simulator has the silent report whole it has booked it (unanswered); the next
    // answer is that of the next report.
    const std::string silent = "<ESC>DTAR,1,A,B,C,5,L1;5<CR><LF>";
    // The line and the control socket are separate channels, so SET reelsilent=0 could overtake
    // the report and let it be answered. The log is the only sign that the report has arrived.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool booked = false;
    while (!booked && std::chrono::steady_clock::now() < deadline) {
        const auto log = client.Command("LOG");
        booked = std::find(log.lines.begin(), log.lines.end(), silent) != log.lines.end();
    }
    ASSERT_TRUE(booked);
    EXPECT_TRUE(client.Command("SET reelsilent=0").ok);
    send(E + "TAR,6,,,A,9\r\n");
    EXPECT_EQ(ReadFor(fd, 10), E + "TAR,6,00" + Z);
    EXPECT_TRUE(client.Command("QUIT").ok);
    close(fd);
    EXPECT_EQ(Wait(pid), 0);
}

}  // namespace

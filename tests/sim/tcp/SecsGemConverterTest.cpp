// The SECS/GEM converter's simulator: how it reads the handler's frames, and its program.
#include "sim/secsgem/Converter.h"
#include "sim/softplc/ControlClient.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

// Checks the converter simulator at two levels: in process, by parsing handler frames and building
// command frames, and as a spawned program driven from outside. One program test feeds every
// command from a file and reads the output after exit. The other keeps the program running, plays
// the handler over loopback TCP, and sends commands through both a control socket and a pipe on
// standard input. Its steps depend on order: a handler must be connected before a command can go
// out, and QUIT comes last.
extern char** environ;

namespace {

// STX and ETX frame the body. The STX stands in a literal of its own because a hex escape takes
// every hex digit that follows: in "\x02CMD" the C would become part of the escape.
std::string F(const std::string& body) { return "\x02" + body + "\x03"; }

// Frames the handler may send, each as the converter takes it or refuses it.
TEST(SecsGemConverter, TheHandlersFramesAreCheckedAgainstTheMessageCatalogue)
{
    // VID_UPDATE_ACK is accepted with either of two endings, a VARIABLE_LIST or an ECD and ETX
    // pair. 4294967296 is 2^32, one more than an unsigned 32-bit item can hold. The last row's
    // text is split after \x02 so that the b is not read as a hex digit; it puts a second STX
    // inside the frame.
    struct Case {
        std::string frame;
        bool accepted;
    } cases[] = {
        {F("CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=67 ETX/A=Command running now."), true},
        {F("CMD/A=ALARM_REPORT MID/A= MTY/A=SET ALARM_ID/U4=1677 ALARM_TEXT/A=TcpIp : a = b"),
         true},
        {F("CMD/A=EVENT_REPORT MID/A=EQ01 EVENT_ID/U4=105 VID/A=101,L;177, "), true},
        {F("CMD/A=VID_UPDATE_ACK MID/A=EQ01 TID/U4=3 VARIABLE_LIST/A=101,LotNo,A"), true},
        {F("CMD/A=VID_UPDATE_ACK MID/A=EQ01 TID/U4=3 ECD/B=0 ETX/A=ok"), true},
        {F("CMD/A=REC_LIST_REPLY MID/A=EQ01 TID/U4=3 PPID_LIST/A="), true},
        {F("CMD/A=VID_QUERY_REPLY MID/A=EQ01 TID/U4=3 VID_VALUE/A=,,"), true},
        // Refused: a text with a blank before the last item, a code that is no number, items out
        // of order, an unknown message or type, a missing MID, unframed bytes.
        {F("CMD/A=CMD_ACK MID/A=EQ 01 TID/U4=5 ECD/B=0 ETX/A=x"), false},
        {F("CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=x ETX/A=x"), false},
        {F("CMD/A=CMD_ACK MID/A=EQ01 ECD/B=0 TID/U4=5 ETX/A=x"), false},
        {F("CMD/A=HELLO MID/A=EQ01"), false},
        {F("CMD/A=CMD_ACK MID/X=EQ01 TID/U4=5 ECD/B=0 ETX/A=x"), false},
        {F("CMD/A=CMD_ACK TID/U4=5 ECD/B=0 ETX/A=x"), false},
        {F("CMD/A=EVENT_REPORT MID/A=EQ01 EVENT_ID/U4=4294967296 VID/A="), false},
        {"CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=0 ETX/A=x", false},
        {F("CMD/A=ALARM_REPORT MID/A=EQ01 MTY/A=SET ALARM_ID/U4=1 ALARM_TEXT/A=a\x02"
           "b"),
         false},
    };
    // A refusal must also give its reason in `fault`, which is printed when a verdict differs from
    // the table.
    for (const Case& c : cases) {
        const secsgemsim::Frame f = secsgemsim::ParseFrame(c.frame);
        EXPECT_EQ(f.accepted, c.accepted) << c.frame << ": " << f.fault;
        if (!c.accepted) {
            EXPECT_FALSE(f.fault.empty()) << c.frame;
        }
    }
    // ETX/A= looks like a further item here, but ALARM_TEXT is the last one of an ALARM_REPORT, so
    // its value keeps the blank and everything after it.
    const auto f = secsgemsim::ParseFrame(
        F("CMD/A=ALARM_REPORT MID/A=EQ01 MTY/A=CLEAR ALARM_ID/U4=9 ALARM_TEXT/A=x ETX/A=y"));
    EXPECT_EQ(f.Value("ALARM_TEXT"), "x ETX/A=y");  // the last item runs to the end
}

TEST(SecsGemConverter, TheHostsCommandsAreFramedAsTheConverterSendsThem)
{
    using secsgemsim::Converter;
    // The command decides the name of the last item: PARAM, VID or MESSAGE. Without a fourth
    // argument STOP still carries an empty PARAM, while REC_LIST ends at its TID.
    EXPECT_EQ(Converter::CommandFrame("STOP", "EQ01", "5"),
              F("CMD/A=STOP MID/A=EQ01 TID/U4=5 PARAM/A="));
    EXPECT_EQ(Converter::CommandFrame("VID_QUERY", "EQ01", "6", "101,105"),
              F("CMD/A=VID_QUERY MID/A=EQ01 TID/U4=6 VID/A=101,105"));
    EXPECT_EQ(Converter::CommandFrame("DISPLAY_MSG", "EQ01", "7", "Hello there"),
              F("CMD/A=DISPLAY_MSG MID/A=EQ01 TID/U4=7 MESSAGE/A=Hello there"));
    EXPECT_EQ(Converter::CommandFrame("REC_LIST", "EQ01", "8"),
              F("CMD/A=REC_LIST MID/A=EQ01 TID/U4=8"));
}

TEST(SecsGemConverter, TheProgramListensAndTakesItsCommands)
{
    const std::string in = kvtest::Home() + "/stdin.txt", out = kvtest::Home() + "/stdout.txt";
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before the program opens it.
    std::ofstream(in) << "FRAMES\nSTOP\nBOGUS\nREFUSE ON\nQUIT\nSTOP\n";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string exe = KAVRON_SECSGEM_EXE;
    std::vector<std::string> args{exe, "--port", "0"};
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn;
    // posix_spawn needs the closing null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so 0 is the only success.
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    int status = 0;
    // Waiting for the exit first means the output file is complete when it is read.
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // rfind with position 0 matches only at the very start of the text.
    EXPECT_EQ(text.str().rfind("LISTENING ", 0), 0u) << text.str();
    // No handler: the command cannot go out.
    EXPECT_NE(text.str().find("\nOK\nERR STOP\nERR BOGUS\nOK\n"), std::string::npos) << text.str();
}

// Frames from the converter on a bare handler connection, until one holds `text` or 10 s pass.
std::string ReadUntil(int fd, const std::string& text, std::string& got)
{
    // `got` is appended to, never cleared, so a caller reusing it must clear it first, or text
    // from an earlier frame ends the wait at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // The short timeout brings the loop back to its deadline check even when nothing arrives.
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // End of stream or a read error ends the wait early; the caller sees it by the text
        // missing from `got`.
        if (n <= 0) break;
        got.append(buffer, size_t(n));
    }
    return got;
}

// With --control the program answers on its control socket as the other simulators do, and
// standard input still takes commands; the end of input does not end the program, QUIT does.
TEST(SecsGemConverter, TheProgramTakesItsCommandsOnAControlSocketAndOnStandardInput)
{
    using namespace std::chrono_literals;
    const std::string control = kvtest::Home() + "/secsgem.ctl";
    const std::string out = kvtest::Home() + "/stdout.txt";
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    // The child must not keep a copy of the write end, or its standard input would never reach its
    // end when the test closes its own.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string exe = KAVRON_SECSGEM_EXE;
    std::vector<std::string> args{exe, "--port", "0", "--control", control};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // A failed ASSERT returns from the test at once; this destructor then kills and reaps the
    // program so that none is left running.
    struct Reaper {
        pid_t pid;
        ~Reaper()
        {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{pid};

    softplc::ControlClient c;
    ASSERT_TRUE(c.ConnectWithin(control, 10s));
    std::stringstream listening;
    listening << std::ifstream(out).rdbuf();
    ASSERT_EQ(listening.str().rfind("LISTENING ", 0), 0u) << listening.str();
    // "LISTENING " is 10 characters long, so the number starts at index 10; stoi stops at the
    // line's end. With --port 0 the port is known only from this line.
    const int port = std::stoi(listening.str().substr(10));

    const auto stop = c.Command("STOP");  // no handler yet
    EXPECT_FALSE(stop.ok);
    EXPECT_EQ(stop.text, "STOP");
    EXPECT_FALSE(c.Command("BOGUS").ok);

    const int handler = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(handler, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The handler's frame listed shows the converter has taken the connection.
    const std::string ack = F("CMD/A=CMD_ACK MID/A=EQ01 TID/U4=2 ECD/B=0 ETX/A=ok");
    ASSERT_EQ(write(handler, ack.data(), ack.size()), ssize_t(ack.size()));
    // The frame travels on another connection than the commands, so FRAMES is repeated every 10 ms
    // until it lists something. On a timeout the last, empty reply fails the comparison below.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    softplc::ControlClient::Reply frames;
    while ((frames = c.Command("FRAMES")).lines.empty() &&
           std::chrono::steady_clock::now() < deadline)
        poll(nullptr, 0, 10);
    EXPECT_TRUE(frames.ok);
    EXPECT_EQ(frames.lines, std::vector<std::string>{"ACCEPTED <STX>CMD/A=CMD_ACK MID/A=EQ01 "
                                                     "TID/U4=2 ECD/B=0 ETX/A=ok<ETX>"});

    EXPECT_TRUE(c.Command("DISPLAY_MSG from the socket").ok);
    std::string got;
    ReadUntil(handler, "MESSAGE/A=from the socket", got);
    // The prefix stops before the transaction number, so the test does not depend on its value.
    const std::string command = std::string(1, '\x02') + "CMD/A=DISPLAY_MSG MID/A=EQ01 TID/U4=";
    EXPECT_NE(got.find(command), std::string::npos) << got;
    EXPECT_NE(got.find(" MESSAGE/A=from the socket\x03"), std::string::npos) << got;

    got.clear();
    const std::string line = "DISPLAY_MSG from input\n";
    ASSERT_EQ(write(input[1], line.data(), line.size()), ssize_t(line.size()));
    // A line already written stays readable after the close: the program gets the command first
    // and then the end of input.
    close(input[1]);
    ReadUntil(handler, "MESSAGE/A=from input", got);
    EXPECT_EQ(got.rfind(command, 0), 0u) << got;
    EXPECT_NE(got.find(" MESSAGE/A=from input\x03"), std::string::npos) << got;
    EXPECT_TRUE(c.Command("PING").ok) << "the end of its input ended the program";

    EXPECT_TRUE(c.Command("QUIT").ok);
    // With -1, WIFEXITED is false on Linux, so a program that outlasts the deadline fails the
    // check and stays with the reaper to be killed.
    int status = -1;
    for (auto end = std::chrono::steady_clock::now() + 10s;
         waitpid(pid, &status, WNOHANG) != pid && std::chrono::steady_clock::now() < end;)
        poll(nullptr, 0, 10);
    // The process is already reaped, and its number may be reused, so the reaper must no longer
    // signal it.
    if (WIFEXITED(status)) reaper.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(handler);
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    EXPECT_NE(text.str().find("\nOK\n"), std::string::npos) << text.str();  // the input's command
}

}  // namespace

// The TCP peers' simulator programs: their options, their refusals and their control lines.
#include "sim/qmclient/QmClient.h"
#include "sim/secsgem/Converter.h"
#include "sim/tcptester/TcpTester.h"
#include "sim/visionpc/VisionPC.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

std::string F(const std::string& body) { return "\x02" + body + "\x03"; }

struct ProgramRun {
    int status = -1;
    std::string out;
};

// The program with these arguments, standard input from `input`, standard output kept.
ProgramRun RunProgram(const std::string& exe, const std::vector<std::string>& args,
                      const std::string& input)
{
    const std::string in = kvtest::Home() + "/stdin.txt", out = kvtest::Home() + "/stdout.txt";
    std::ofstream(in) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    ProgramRun r;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    r.out = text.str();
    return r;
}

TEST(TcpSimulators, TheyRefuseWhatTheyDoNotKnow)
{
    struct Case {
        const char* exe;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {KAVRON_TCPTESTER_EXE, {"--bogus"}},
        {KAVRON_TCPTESTER_EXE, {"--port", "x"}},
        {KAVRON_TCPTESTER_EXE, {"--port"}},
        {KAVRON_TCPTESTER_EXE, {"--var", "=1"}},
        {KAVRON_TCPTESTER_EXE, {"--split", "0"}},
        {KAVRON_TCPTESTER_EXE, {"--repeat", "-1"}},
        {KAVRON_QMCLIENT_EXE, {"--answers", "ACK,MAYBE"}},
        {KAVRON_QMCLIENT_EXE, {"--port", "70000"}},
        {KAVRON_QMCLIENT_EXE, {"stray"}},
    };
    for (const Case& c : cases) EXPECT_EQ(RunProgram(c.exe, c.args, "").status, 2) << c.args[0];
}

// The tester simulator's options on a port the system picks.
tcptester::Options OnFreePort(tcptester::Options o = {})
{
    o.port = 0;
    return o;
}

TEST(TcpSimulators, TheTesterProgramListensAndTakesItsCommands)
{
    const ProgramRun r = RunProgram(KAVRON_TCPTESTER_EXE, {"--port", "0", "--bin", "7"},
                                    "BIN 9\nBIN nine\nREPLY OFF\nREPEAT 2\nREPEAT x\nFRAMES\nQUIT\n"
                                    "BIN 3\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("LISTENING ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nOK\nERR BIN nine\nOK\nOK\nERR REPEAT x\nOK\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("BIN 3"), std::string::npos);  // nothing after QUIT
}

TEST(TcpSimulators, TheQmHostProgramSaysWhenNobodyListens)
{
    tcptester::TcpTester probe(OnFreePort());  // a port that was free a moment ago
    std::string error;
    ASSERT_TRUE(probe.Start(&error));
    const int port = probe.Port();
    probe.Stop();
    EXPECT_EQ(RunProgram(KAVRON_QMCLIENT_EXE, {"--port", std::to_string(port)}, "").status, 1);
}

TEST(TcpSimulators, FramesAreReadIntoTheirFields)
{
    const std::string body = "<?xml version=\"1.0\" ?><Data DataID=\"1\" />";
    const tcptester::Frame f =
        tcptester::ParseFrame("\x02ZT01.000140307250000043CDQM0001 DATA?   000000" +
                              std::to_string(body.size()) + body + "\x03");
    EXPECT_TRUE(f.wellFormed);
    EXPECT_EQ(f.device, "QM0001");
    EXPECT_EQ(f.command, "DATA?   ");
    EXPECT_EQ(f.body, body);
    EXPECT_FALSE(tcptester::ParseFrame("\x02ZT01.000140307250000043CDQM0001 DATA?   00000099" +
                                       body + "\x03")
                     .wellFormed);  // a length that is not the body's

    const qmclient::Datalog d = qmclient::ParseDatalog(
        "\x02ZT01.000140307250000043CDQM0001 DATA    00000032<Data><Info THBin=\"5\" "
        "/></Data>\x03");
    EXPECT_TRUE(d.wellFormed);
    EXPECT_TRUE(d.combined);
    EXPECT_EQ(d.thBin, "5");
}

// The handler's end of a TCP tester link, as bare as it gets.
class Handler {
public:
    Handler() = default;
    explicit Handler(int port) { Connect(port); }
    bool Connect(int port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd_);
            fd_ = -1;
        }
        return fd_ >= 0;
    }
    ~Handler()
    {
        if (fd_ >= 0) close(fd_);
    }
    bool Send(const std::string& bytes)
    {
        return fd_ >= 0 && write(fd_, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    }
    // Many bytes: false when the peer has not taken them all within 10 s.
    bool SendAll(const std::string& bytes)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        size_t done = 0;
        while (fd_ >= 0 && done < bytes.size() && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n =
                send(fd_, bytes.data() + done, bytes.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
            if (n > 0) done += size_t(n);
        }
        return done == bytes.size();
    }
    // Whether the peer closes the connection within 10 s (what it sent before is skipped).
    bool SeesClose()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            if (read(fd_, buffer, sizeof buffer) <= 0) return true;
        }
        return false;
    }
    // What has come once `count` frames (ETX) have, or after 10 s.
    std::string ReadFrames(int count)
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::count(got.begin(), got.end(), '\x03') < count &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, size_t(n));
        }
        return got;
    }

private:
    int fd_ = -1;
};

// A tester simulator on a free port with a handler connected to it, and the handler's two
// requests; `started` says why not when it is not.
struct TesterLink {
    explicit TesterLink(const tcptester::Options& o = {}) : tester(OnFreePort(o))
    {
        std::string error;
        if (!tester.Start(&error))
            started = testing::AssertionFailure() << error;
        else if (!handler.Connect(tester.Port()))
            started = testing::AssertionFailure() << "the handler did not connect";
        request = tester.ReplyFrame("DATA?   ", "");
        setvar = tester.ReplyFrame("SETVAR  ", "");
    }

    tcptester::TcpTester tester;
    Handler handler;
    std::string request, setvar;
    testing::AssertionResult started = testing::AssertionSuccess();
};

// A dropped reply never comes (the reply to the next request comes in its place); a garbled one
// comes with one bit changed.
TEST(TcpSimulators, TheTesterDropsAndGarblesTheRepliesItIsToldTo)
{
    TesterLink link({.bin = 7});
    ASSERT_TRUE(link.started);

    link.tester.SetDrop(1);
    ASSERT_TRUE(link.handler.Send(link.request));
    ASSERT_TRUE(link.handler.Send(link.setvar));
    const std::string afterDrop = link.handler.ReadFrames(1);
    EXPECT_NE(afterDrop.find("ACK     "), std::string::npos) << afterDrop;
    EXPECT_EQ(afterDrop.find("DATA    "), std::string::npos) << afterDrop;

    link.tester.SetGarble(1);
    ASSERT_TRUE(link.handler.Send(link.request));
    const std::string garbled = link.handler.ReadFrames(1);
    ASSERT_TRUE(link.handler.Send(link.request));
    const std::string clean = link.handler.ReadFrames(1);
    ASSERT_EQ(garbled.size(), clean.size());
    int differing = 0;
    for (size_t i = 0; i < clean.size(); ++i) differing += garbled[i] != clean[i] ? 1 : 0;
    // The two replies differ in their time and counter fields as well; the body only by the bit.
    const size_t body = clean.find("<?xml");
    ASSERT_NE(body, std::string::npos) << clean;
    EXPECT_NE(garbled.substr(body), clean.substr(body));
    EXPECT_GE(differing, 1);
    EXPECT_EQ(link.tester.FrameCount(), 4u);
}

// A repeated reply comes late: the same DATA frame again, in a write of its own ahead of the
// answer to the handler's next frame, and only as often as it was told; the copy is no result.
TEST(TcpSimulators, TheTesterRepeatsItsResultLateAsOftenAsItIsTold)
{
    TesterLink link({.binSequence = {4, 5, 6}});
    ASSERT_TRUE(link.started);

    link.tester.SetRepeat(1);
    ASSERT_TRUE(link.handler.Send(link.request));
    const std::string first = link.handler.ReadFrames(1);
    ASSERT_NE(first.find("<Info Bin=\"4\" />"), std::string::npos) << first;
    ASSERT_TRUE(link.handler.Send(link.setvar));
    const std::string late = link.handler.ReadFrames(2);
    EXPECT_EQ(late.substr(0, first.size()), first);
    EXPECT_NE(late.find("ACK     ", first.size()), std::string::npos) << late;
    ASSERT_TRUE(link.handler.Send(link.request));
    ASSERT_TRUE(link.handler.Send(link.setvar));
    const std::string next = link.handler.ReadFrames(2);
    EXPECT_NE(next.find("<Info Bin=\"5\" />"), std::string::npos) << next;
    EXPECT_EQ(next.find("<Info Bin=\"4\" />"), std::string::npos) << next;
    EXPECT_NE(next.find("ACK     "), std::string::npos) << next;
    EXPECT_EQ(link.tester.Repeated(), 1);
    EXPECT_EQ(link.tester.Results(), 2);
}

// The simulators serve one handler, as the devices do: a second connection while one is served
// is closed at once and the first goes on; a handler that closed and came straight back is
// taken again.
TEST(TcpSimulators, ASecondClientIsTurnedAwayAndTheFirstKeepsItsLink)
{
    tcptester::TcpTester tester(OnFreePort());
    secsgemsim::Converter converter("127.0.0.1", 0);
    visionpcsim::VisionPC pc("127.0.0.1", 0);
    struct Case {
        const char* name;
        std::function<bool(std::string*)> start;
        simtcp::TcpPeer& peer;
        std::string frame;                 // one the simulator records
        std::function<size_t()> recorded;  // how many it has recorded
    };
    const Case cases[] = {
        {"tcptester", [&](std::string* e) { return tester.Start(e); }, tester.Peer(),
         tester.ReplyFrame("SETVAR  ", ""), [&] { return tester.FrameCount(); }},
        {"secsgem", [&](std::string* e) { return converter.Start(e); }, converter.Peer(),
         F("CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=0 ETX/A=x"),
         [&] { return converter.FrameCount(); }},
        {"visionpc", [&](std::string* e) { return pc.Start(e); }, pc.Peer(), F("BinSummary?"),
         [&] { return pc.CommandCount(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        ASSERT_TRUE(c.start(&error)) << error;
        auto first = std::make_unique<Handler>(c.peer.Port());
        ASSERT_TRUE(c.peer.WaitFor([&] { return c.peer.Accepted() == 1 && c.peer.HasClient(); }));
        Handler second(c.peer.Port());
        EXPECT_TRUE(second.SeesClose());
        EXPECT_EQ(c.peer.TurnedAway(), 1);
        EXPECT_EQ(c.peer.Accepted(), 1);
        ASSERT_TRUE(first->Send(c.frame));
        EXPECT_TRUE(c.peer.WaitFor([&] { return c.recorded() == 1; })) << "the first was dropped";

        first.reset();
        Handler again(c.peer.Port());
        ASSERT_TRUE(again.Send(c.frame));
        EXPECT_TRUE(c.peer.WaitFor([&] { return c.recorded() == 2; }));
        EXPECT_EQ(c.peer.Accepted(), 2);
        EXPECT_EQ(c.peer.TurnedAway(), 1);
    }
}

// 20 MiB without ETX: the simulator holds at most one frame's room of it, drops it and finds the
// next frame, in about the time the bytes take to send.
TEST(TcpSimulators, AFrameWithoutEndIsDroppedAndTheNextOneIsAnswered)
{
    TesterLink link;
    ASSERT_TRUE(link.started);
    const std::string flood = "\x02" + std::string(20u << 20, 'x');
    ASSERT_TRUE(link.handler.SendAll(flood + link.request));
    const std::string reply = link.handler.ReadFrames(1);
    EXPECT_NE(reply.find("DATA    "), std::string::npos) << reply.substr(0, 200);
    EXPECT_EQ(link.tester.FrameCount(), 1u);
    EXPECT_EQ(link.tester.Peer().Overlong(), 1);
}

// A stream cut at every chunk size gives the same frames: noise skipped, a frame of exactly the
// room taken, longer ones dropped (never more held than the room) up to the next STX.
TEST(TcpSimulators, TheSplitterHoldsOneFrameAtMostAndFindsTheNextAfterAnOverlongOne)
{
    const size_t room = 16;
    const std::string stx(1, simtcp::STX), etx(1, simtcp::ETX);
    const std::string exact = F(std::string(room - 2, 'e'));
    const std::string stream = "noise" + F("ab") + exact + stx + std::string(room, 'x') + etx +
                               stx + std::string(3 * room, 'y') + F("cd");
    const std::vector<std::string> expected{F("ab"), exact, F("cd")};
    for (size_t chunk = 1; chunk <= stream.size(); ++chunk) {
        simtcp::FrameSplitter s(room);
        std::vector<std::string> frames;
        size_t held = 0;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            for (auto& f : s.Add(stream.substr(at, chunk))) frames.push_back(f);
            held = std::max(held, s.Held());
        }
        EXPECT_EQ(frames, expected) << "chunk " << chunk;
        EXPECT_EQ(s.Overlong(), 2u) << "chunk " << chunk;
        EXPECT_LE(held, room) << "chunk " << chunk;
    }
}

TEST(TcpSimulators, TheSplitterSkipsNoiseAndKeepsAPartialFrame)
{
    simtcp::FrameSplitter s;
    EXPECT_EQ(s.Add("noise\x02"
                    "ab\x03\r\n\x02"
                    "c"),
              std::vector<std::string>{"\x02"
                                       "ab\x03"});
    EXPECT_EQ(s.Add("d\x03"), std::vector<std::string>{"\x02"
                                                       "cd\x03"});
}

}  // namespace

// The TCP peers' simulator programs: their options, their refusals and their control lines.
#include "sim/qmclient/QmClient.h"
#include "sim/tcptester/TcpTester.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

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
        {KAVRON_QMCLIENT_EXE, {"--answers", "ACK,MAYBE"}},
        {KAVRON_QMCLIENT_EXE, {"--port", "70000"}},
        {KAVRON_QMCLIENT_EXE, {"stray"}},
    };
    for (const Case& c : cases) EXPECT_EQ(RunProgram(c.exe, c.args, "").status, 2) << c.args[0];
}

TEST(TcpSimulators, TheTesterProgramListensAndTakesItsCommands)
{
    const ProgramRun r = RunProgram(KAVRON_TCPTESTER_EXE, {"--port", "0", "--bin", "7"},
                                    "BIN 9\nBIN nine\nREPLY OFF\nFRAMES\nQUIT\nBIN 3\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("LISTENING ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nOK\nERR BIN nine\nOK\nOK\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("BIN 3"), std::string::npos);  // nothing after QUIT
}

TEST(TcpSimulators, TheQmHostProgramSaysWhenNobodyListens)
{
    tcptester::Options o;
    o.port = 0;
    tcptester::TcpTester probe(o);  // a port that was free a moment ago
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

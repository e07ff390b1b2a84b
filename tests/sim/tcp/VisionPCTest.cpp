// The vision PC's simulator: how it reads the handler's frames, what it sends, and its program.
#include "sim/visionpc/VisionPC.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

// Tests a vision simulator first inside the test process, where frames go through its reader and
// its frame builders, then as a spawned program. The program gets its control lines from a file as
// standard input and leaves its answers in another file, which is read once the process has ended.
// Port 0 is used wherever a port is opened, so the system picks one and runs do not collide.
extern char** environ;

namespace {

// STX and ETX stand in literals of their own, so a body that begins with a hex digit cannot be
// swallowed by the \x02 escape.
std::string F(const std::string& body) { return "\x02" + body + "\x03"; }

// The handler's frames as the vision PC takes or refuses them.
TEST(VisionPC, TheHandlersFramesAreReadByTheirItems)
{
    struct Case {
        std::string frame;
        const char* word;
        bool accepted;
    } cases[] = {
        {F("NEWLOT\tL1\t\tC1"), "NEWLOT", true},
        {F("NEWLOT\tL1\tP1"), "NEWLOT", false},    // no chip type
        {F("NEWLOT\t\tP1\tC1"), "NEWLOT", false},  // no lot
        {F("<ENDLOT=\"true\">"), "ENDLOT", true},
        {F("<ENDLOT=\"InProgress\">"), "ENDLOT-InProgress", true},
        {F("<ENDLOT=true>"), "<ENDLOT=true>", false},
        {F("BinSummary?"), "BinSummary?", true},
        {F("TopVisionARetest\tBin=\"12\"\tQuantity=\"300\""), "Retest", true},
        {F("5sVisionRetest\tBin=\"-1\"\tQuantity=\"0\""), "Retest", true},
        {F("TopVisionARetest\tBin=\"12\"\tQuantity=\"-3\""), "Retest", false},
        {F("TopVisionARetest\tBin=12\tQuantity=\"3\""), "Retest", false},
        {F("BottomVision\tOn"), "BottomVision", true},
        {F("BottomVision\ton"), "BottomVision", false},
        {F("Hello"), "Hello", false},
        {"NEWLOT\tL1\tP\tC", "", false},
    };
    // The word is checked for refused frames too, because ReadCommand still names what it
    // recognised. Only a frame without its STX and ETX is exempt, such as the last case, and every
    // refusal must give a reason.
    for (const Case& c : cases) {
        const visionpcsim::Command r = visionpcsim::ReadCommand(c.frame);
        EXPECT_EQ(r.accepted, c.accepted) << c.frame << ": " << r.fault;
        if (c.accepted || r.fault != "not framed by STX and ETX")
            EXPECT_EQ(r.word, c.word) << c.frame;
        if (!c.accepted) EXPECT_FALSE(r.fault.empty()) << c.frame;
    }
    const auto retest = visionpcsim::ReadCommand(F("5sVisionRetest\tBin=\"1\"\tQuantity=\"7\""));
    // The station is what precedes "Retest" in the first item, and the quantity loses its quotes
    // but stays text.
    EXPECT_EQ(retest.station, "5sVision");
    EXPECT_EQ(retest.quantity, "7");
}

TEST(VisionPC, ResultFramesCarryTheFourItemsAndKnownDefectsOnly)
{
    using visionpcsim::VisionPC;
    // Defect 0 gives PASS here, while 99 below gives FAIL. The result frame spells 5SVision with a
    // capital S, unlike the 5sVisionRetest request.
    EXPECT_EQ(VisionPC::TopResultFrame("TopVisionB", "U1", 0),
              F("VisionID=\"TopVisionB\"\tTr_DEVICE_DMC=\"U1\"\tOp_VI_DEFECT=\"0\"\t"
                "Op_VI_RESULT=\"PASS\""));
    EXPECT_EQ(VisionPC::FiveSResultFrame(99),
              F("VisionID=\"5SVision\"\tOp_5S_VI_DEFECT=\"99\"\tOp_5S_VI_RESULT=\"FAIL\""));
    for (int d : {0, 25, 99}) EXPECT_TRUE(VisionPC::KnownDefect(d)) << d;
    for (int d : {-1, 26, 98, 100}) EXPECT_FALSE(VisionPC::KnownDefect(d)) << d;
    VisionPC pc("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(pc.Start(&error)) << error;
    EXPECT_FALSE(pc.SendTopResult("TopVisionA", "U1", 26));  // refused before any socket
}

TEST(VisionPC, TheProgramListensAndTakesItsCommands)
{
    const std::string in = kvtest::Home() + "/stdin.txt", out = kvtest::Home() + "/stdout.txt";
    // The temporary stream closes at the end of this statement, so the input is complete on disk
    // before the program opens it.
    std::ofstream(in) << "NEWLOT NAK\nENDLOT MAYBE\nSUMMARY Bin1=3\nRESULT TopVisionA U1 3\n"
                         "COMMANDS\nQUIT\nDROP\n";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string exe = KAVRON_VISIONPC_EXE;
    std::vector<std::string> args{exe, "--port", "0"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(text.str().rfind("LISTENING ", 0), 0u) << text.str();
    // No handler: the result cannot go out, no command was received; nothing runs after QUIT.
    const std::string answers = text.str().substr(text.str().find('\n') + 1);
    // The LISTENING line is cut off because its port varies. The five answers belong to NEWLOT,
    // ENDLOT, SUMMARY, RESULT and COMMANDS; QUIT itself prints none.
    EXPECT_EQ(answers, "OK\nERR ENDLOT MAYBE\nOK\nERR RESULT TopVisionA U1 3\nOK\n");
}

}  // namespace

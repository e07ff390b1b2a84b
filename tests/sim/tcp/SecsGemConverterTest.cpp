// The SECS/GEM converter's simulator: how it reads the handler's frames, and its program.
#include "sim/secsgem/Converter.h"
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

std::string F(const std::string& body) { return "\x02" + body + "\x03"; }

// Frames the handler may send, each as the converter takes it or refuses it.
TEST(SecsGemConverter, TheHandlersFramesAreCheckedAgainstTheMessageCatalogue)
{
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
    for (const Case& c : cases) {
        const secsgemsim::Frame f = secsgemsim::ParseFrame(c.frame);
        EXPECT_EQ(f.accepted, c.accepted) << c.frame << ": " << f.fault;
        if (!c.accepted) {
            EXPECT_FALSE(f.fault.empty()) << c.frame;
        }
    }
    const auto f = secsgemsim::ParseFrame(
        F("CMD/A=ALARM_REPORT MID/A=EQ01 MTY/A=CLEAR ALARM_ID/U4=9 ALARM_TEXT/A=x ETX/A=y"));
    EXPECT_EQ(f.Value("ALARM_TEXT"), "x ETX/A=y");  // the last item runs to the end
}

TEST(SecsGemConverter, TheHostsCommandsAreFramedAsTheConverterSendsThem)
{
    using secsgemsim::Converter;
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
    std::ofstream(in) << "FRAMES\nSTOP\nBOGUS\nREFUSE ON\nQUIT\nSTOP\n";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string exe = KAVRON_SECSGEM_EXE;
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
    // No handler: the command cannot go out.
    EXPECT_NE(text.str().find("\nOK\nERR STOP\nERR BOGUS\nOK\n"), std::string::npos) << text.str();
}

}  // namespace

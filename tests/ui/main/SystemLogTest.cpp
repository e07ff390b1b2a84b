// The audit trail: newest first, 500 lines as lines arrive, written to SystemLog\SystemLog.txt at
// the end of the event that added them, loaded whole at the first showing, only for level 8.
#include "ui/main/SystemLog.h"

#include "platform/vcl/Forms.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/support/TrimmedLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FileLines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void WriteFile(int count)
{
    fs::create_directories("SystemLog");
    std::ofstream out("SystemLog/SystemLog.txt", std::ios::binary);
    for (int i = 0; i < count; ++i) out << "line " << i << "\r\n";
}

class SystemLogTest : public kvtest::ErrorWindowFixture {
protected:
    SystemLogTest()
    {
        log_ = std::make_unique<TfrmSystemLog>(nullptr);
        frmSystemLog = log_.get();
    }
    ~SystemLogTest() override
    {
        frmSystemLog = nullptr;
        log_.reset();
    }
    vcl::TStrings& Lines() { return *log_->txtRESystemLog->Lines(); }
    // Lets the queued write run.
    void Settle() { vcl::Application->ProcessMessages(); }
    // Shown for a user of the trail's level, with a line to save.
    void ShownAtLevelEight()
    {
        main_->GlobalVar->PasswordOk = true;
        main_->GlobalVar->AccessLevel = 8;
        log_->Show();
        log_->setWindowState(vcl::wsNormal);
        log_->FormResize(nullptr);
        log_->AddLogLine("a");
    }

    std::unique_ptr<TfrmSystemLog> log_;
};

TEST_F(SystemLogTest, LinesGoOnTopAndTheFileFollowsAtTheEndOfTheEvent)
{
    log_->Show();
    EXPECT_TRUE(fs::is_regular_file("SystemLog/SystemLog.txt"));  // made empty
    log_->AddLogLine("a");
    log_->AddLogLine("b");
    Settle();
    EXPECT_EQ(FileLines("SystemLog/SystemLog.txt"), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(SystemLogTest, TheListKeeps500AsLinesArrive)
{
    log_->Show();
    for (int i = 0; i < 500; ++i) log_->AddLogLine("old " + std::to_string(i));
    log_->AddLogLine("newest");
    Settle();
    ASSERT_EQ(Lines().Count(), 500);
    EXPECT_EQ(Lines().Strings(0), "newest");
    EXPECT_EQ(Lines().Strings(499), "old 1");
    EXPECT_EQ(FileLines("SystemLog/SystemLog.txt").size(), 500u);
}

// A long run of audit lines: the trail holds its 500 lines, nothing more.
TEST_F(SystemLogTest, ALongRunKeepsNoMoreThanTheLinesShown)
{
    auto* editor = log_->txtRESystemLog->Editor();
    kvtest::ExpectTrimmedLogStaysBounded(
        editor->document(), editor, TfrmSystemLog::MaxLines,
        [&](int i) { log_->AddLogLine("01/01/2026 10:00:00 S123 changed " + std::to_string(i)); },
        3000);
    EXPECT_EQ(Lines().Count(), TfrmSystemLog::MaxLines);
}

TEST_F(SystemLogTest, ALongerFileLoadsWholeAndItsTailStays)
{
    WriteFile(600);
    log_->Show();
    ASSERT_EQ(Lines().Count(), 600);
    log_->AddLogLine("new");
    EXPECT_EQ(Lines().Count(), 600);
    EXPECT_EQ(Lines().Strings(0), "new");
    EXPECT_EQ(Lines().Strings(499), "line 498");  // line 499 fell out at index 499
    EXPECT_EQ(Lines().Strings(500), "line 500");  // from index 500 on nothing moves
    EXPECT_EQ(Lines().Strings(599), "line 599");
}

TEST_F(SystemLogTest, AnUnchangedTrailIsNeverRewritten)
{
    WriteFile(2);
    log_->Show();
    fs::remove("SystemLog/SystemLog.txt");
    log_->FormDestroy(nullptr);
    Settle();
    EXPECT_FALSE(fs::exists("SystemLog/SystemLog.txt"));
}

TEST_F(SystemLogTest, LinesBeforeTheFirstShowingStayAboveTheFilesLines)
{
    WriteFile(1);
    log_->AddLogLine("early");
    Settle();
    EXPECT_EQ(FileLines("SystemLog/SystemLog.txt"), std::vector<std::string>{"line 0"});
    log_->Show();
    EXPECT_EQ(FileLines("SystemLog/SystemLog.txt"), (std::vector<std::string>{"early", "line 0"}));
}

TEST_F(SystemLogTest, AnUnreadableTrailIsSetAsideNotOverwritten)
{
    fs::create_directories("SystemLog/SystemLog.txt/inside");  // a folder in the file's place
    log_->Show();
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].caption, "System Setup - System Log Manager");
    EXPECT_NE(dialogs_.boxes()[0].text.find("a new audit trail begins"), std::string::npos);
    log_->AddLogLine("after");
    Settle();
    EXPECT_EQ(FileLines("SystemLog/SystemLog.txt"), std::vector<std::string>{"after"});
    int asideFolders = 0;
    for (const auto& e : fs::directory_iterator("SystemLog"))
        if (e.is_directory() && fs::exists(e.path() / "inside")) ++asideFolders;
    EXPECT_EQ(asideFolders, 1);
}

TEST_F(SystemLogTest, OnlyLevelEightKeepsTheWindowOpen)
{
    log_->Show();
    for (auto [loggedIn, level, stays] :
         {std::tuple{true, 7, false}, std::tuple{false, 10, false}, std::tuple{true, 8, true}}) {
        main_->GlobalVar->PasswordOk = loggedIn;
        main_->GlobalVar->AccessLevel = std::int16_t(level);
        log_->setWindowState(vcl::wsNormal);
        log_->FormResize(nullptr);
        EXPECT_EQ(log_->WindowState() == vcl::wsNormal, stays) << level;
    }
    EXPECT_EQ(log_->Tag(), 5);
}

// The window is minimised at its next resize only: Save asks the level of the one who presses
// it, after a lower login or a log-out, and below level 8 writes no file.
TEST_F(SystemLogTest, SaveAsksTheLevelOfTheOneWhoPressesIt)
{
    for (auto [loggedIn, level] :
         {std::tuple{true, 5}, std::tuple{true, 7}, std::tuple{false, 10}}) {
        SCOPED_TRACE(level);
        ShownAtLevelEight();
        main_->GlobalVar->PasswordOk = loggedIn;
        main_->GlobalVar->AccessLevel = std::int16_t(level);
        dialogs_.clear();
        dialogs_.answerInput("taken.txt");
        log_->btnSaveClick(nullptr);
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.boxes()[0].text, "Master password is not valid (>= Level 8)");
        EXPECT_EQ(dialogs_.boxes()[0].caption, "System Log");
        EXPECT_EQ(log_->WindowState(), vcl::wsMinimized);
        EXPECT_EQ(FileLines("taken.txt"), std::vector<std::string>{});
        dialogs_.clear();
    }
}

// The same Save with the level dropped while its "Save File" box waits for the name: the one who
// typed it is asked too, and no file is written.
TEST_F(SystemLogTest, SaveAsksTheLevelAgainOnceTheNameIsTyped)
{
    for (auto [loggedIn, level] : {std::tuple{true, 5}, std::tuple{false, 8}}) {
        SCOPED_TRACE(level);
        ShownAtLevelEight();
        dialogs_.clear();
        dialogs_.answerInput("typed.txt");
        kvtest::LoginDropAtBox drop("Save File", [&, loggedIn = loggedIn, level = level] {
            main_->GlobalVar->PasswordOk = loggedIn;
            main_->GlobalVar->AccessLevel = std::int16_t(level);
        });
        log_->btnSaveClick(nullptr);
        EXPECT_TRUE(drop.Dropped());
        ASSERT_EQ(dialogs_.count(), 2u);
        EXPECT_EQ(dialogs_.boxes()[1].text, "Master password is not valid (>= Level 8)");
        EXPECT_EQ(log_->WindowState(), vcl::wsMinimized);
        EXPECT_FALSE(std::filesystem::exists("typed.txt"));
        dialogs_.clear();
    }
}

TEST_F(SystemLogTest, SaveOffersTheDatedNameWithItsColon)
{
    main_->GlobalVar->PasswordOk = true;
    main_->GlobalVar->AccessLevel = 8;
    log_->Show();
    log_->AddLogLine("a");
    dialogs_.answerInput("copy.txt");
    log_->btnSaveClick(nullptr);
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.boxes()[0].value, "SystemLog: 01012026.txt");
    EXPECT_EQ(dialogs_.boxes()[1].text, "Saved into file copy.txt");
    EXPECT_EQ(dialogs_.boxes()[1].caption, "System Log");
    EXPECT_EQ(FileLines("copy.txt"), std::vector<std::string>{"a"});
}

}  // namespace

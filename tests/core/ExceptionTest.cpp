/*
 * Checks that constructing an EException appends one line to a log file named after the current
 * day. Each test starts with the log path removed and holds the time with a fake clock, so file
 * names and line texts can be compared exactly. The object need not be thrown for its line to be
 * written, and copying it adds none.
 */
#include "core/Exception.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "tests/core/FileText.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using coretest::ReadFile;

// Splits at CR LF. The break that ends the last line yields no empty entry, while a tail without a
// break still counts as a line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

class AppLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        // Also clears the plain file that one test leaves at this path. The error code overload
        // keeps a failed removal from throwing.
        fs::remove_all(AppLog(), ec);
    }
    static fs::path AppLog() { return fs::path(kvtest::Home()) / "AppLog"; }

    const TDateTime morning_ = EncodeDate(2026, 3, 14) + EncodeTime(9, 5, 7, 0);
};

TEST_F(AppLogTest, LineMatchesTheLayoutInTheDaysFileAndCreatesTheFolder)
{
    rtl::ScopedFakeClock clock(morning_);
    EException e(7, -3, "TDataMap.Add.MACHINEREPORT", "core/DataMap.h", "TDataMap<T>::Add", 42);
    // An unnamed temporary is enough, since the constructor does the writing. Its line follows
    // that of e in the same file.
    EException(103, 4096, "CPLCDataBlock.GetWord.Range|bad;", "plc/DataBlock.cpp",
               "CPLCDataBlock::GetWord", 7);

    ASSERT_TRUE(fs::is_directory(AppLog()));
    EXPECT_EQ(ReadFile(AppLog() / "AppLog-20260314.log"),
              ReadFile(fs::path(kvtest::SourceDir()) / "tests/core/golden/AppLog-20260314.log"));
    EXPECT_EQ(e.Code(), 7);
    EXPECT_EQ(e.Value(), -3);
    EXPECT_EQ(e.Line(), 42);
}

TEST_F(AppLogTest, AtMidnightTheTimeIsLeftOut)
{
    // With a time of exactly midnight the line holds the date alone, so its first field is shorter
    // than on other lines.
    rtl::ScopedFakeClock clock(EncodeDate(2026, 3, 15));
    EException e(1, 0, "CDebugManager.GetInstanceFailed", "f.cpp", "CDebugManager::GetInstance", 9);
    EXPECT_EQ(ReadFile(AppLog() / "AppLog-20260315.log"),
              "15/03/2026|1,0|f.cpp|CDebugManager::GetInstance(9)|"
              "CDebugManager.GetInstanceFailed;\r\n");
}

TEST_F(AppLogTest, ExceptionsEitherSideOfMidnightGoToTwoFiles)
{
    rtl::ScopedFakeClock clock(EncodeDate(2026, 3, 14) + EncodeTime(23, 59, 59, 500));
    EException(1, 0, "before", "f", "g", 1);
    // 23:59:59.5 plus two seconds is 00:00:01.5 on the 15th. The file is therefore chosen anew for
    // each exception, and the half second is not printed.
    clock.Advance(std::chrono::seconds(2));
    EException(2, 0, "after", "f", "g", 2);

    EXPECT_EQ(ReadFile(AppLog() / "AppLog-20260314.log"),
              "14/03/2026 23:59:59|1,0|f|g(1)|before;\r\n");
    EXPECT_EQ(ReadFile(AppLog() / "AppLog-20260315.log"),
              "15/03/2026 00:00:01|2,0|f|g(2)|after;\r\n");
}

TEST_F(AppLogTest, ThrownAndCaughtByValueLeavesExactlyOneLine)
{
    rtl::ScopedFakeClock clock(morning_);
    try {
        throw EException(8, 0, "TDataMap.GetData.X", "f", "TDataMap<T>::GetData", 3);
    } catch (EException caught) {
        EException copy = caught;
        EXPECT_EQ(copy.Message(), "TDataMap.GetData.X");
    }
    EXPECT_EQ(Lines(ReadFile(AppLog() / "AppLog-20260314.log")).size(), 1u);
}

TEST_F(AppLogTest, LineBreaksInTheTextsBecomeBlanks)
{
    rtl::ScopedFakeClock clock(morning_);
    // CR and LF each become one blank, hence the two blanks in the file, which keep the entry on a
    // single line. The bar is left as it is, and Message() still returns the unchanged text.
    EException e(8, 0, "TDataMap.GetData.A\r\nFORGED|LINE", "f", "g", 1);
    EXPECT_EQ(e.Message(), "TDataMap.GetData.A\r\nFORGED|LINE");
    EXPECT_EQ(ReadFile(AppLog() / "AppLog-20260314.log"),
              "14/03/2026 09:05:07|8,0|f|g(1)|TDataMap.GetData.A  FORGED|LINE;\r\n");
}

TEST_F(AppLogTest, AFolderThatCannotBeMadeLosesOnlyTheLine)
{
    rtl::ScopedFakeClock clock(morning_);
    // A regular file holding the folder's name makes creating the folder fail. The exception must
    // still reach its catcher, and the file must survive.
    std::ofstream(AppLog()) << "a file where the folder should be";
    EXPECT_THROW(throw EException(5, 1, "X.Y", "f", "g", 1), EException);
    EXPECT_TRUE(fs::is_regular_file(AppLog()));
}

TEST_F(AppLogTest, ConcurrentWritersLoseNoLine)
{
    rtl::ScopedFakeClock clock(morning_);
    // Eight threads keep the code to one digit, which the pattern's single \d relies on.
    constexpr int Threads = 8, PerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < PerThread; ++i) {
                // The loop index is passed as both value and line number, so a line mixed from two
                // writers shows up as two unequal numbers.
                EException(t, i, "Writer.Line", "core/Exception.cpp", "Writer::Run", i);
            }
        });
    }
    for (auto& th : threads) th.join();

    const auto lines = Lines(ReadFile(AppLog() / "AppLog-20260314.log"));
    // 8 times 200 makes 1600 lines, all in one file because the clock stands still.
    ASSERT_EQ(lines.size(), size_t(Threads * PerThread));
    const std::regex shape(R"(14/03/2026 09:05:07\|\d,(\d+)\|core/Exception\.cpp\|)"
                           R"(Writer::Run\((\d+)\)\|Writer\.Line;)");
    for (const auto& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        EXPECT_EQ(m[1], m[2]);
    }
}

}  // namespace

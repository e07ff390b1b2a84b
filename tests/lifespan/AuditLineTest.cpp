// The seven lines of the lifespan change audit, written out by hand, and the daily log they go to.
#include "lifespan/LifespanDailyLog.h"
#include "lifespan/audit/LifespanAuditLine.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace lifespan_audit;

const TWho Who{"S1234", "Ann Lee"};

TEST(LifespanAuditLine, TheSevenPatterns)
{
    // Raw string literals hold the expected text, so quotes and backslashes in a golden line are
    // compared exactly as written. Seven rows take one line function each; the eighth calls
    // CounterResetLine again with an empty user, where ID and Name stay in the line as empty
    // quoted fields instead of being left out.
    const struct {
        AnsiString line;
        const char* golden;
    } cases[] = {
        {LimitLabelLine(Who, "Others 1", "Others 1", "Spare Nozzle"),
         R"(ID: "S1234", Name: "Ann Lee", Life Span Counter Label (Life Span Counter Limit): "Others 1", Before: "Others 1", After: "Spare Nozzle")"},
        {LimitValueLine(Who, "Collet", 0, -1),
         R"(ID: "S1234", Name: "Ann Lee", Life Span Counter Value (Life Span Counter Limit): "Collet", Before: "0", After: "-1")"},
        {LimitSettingLine(Who, "Activated", 0, 1),
         R"(ID: "S1234", Name: "Ann Lee", Life Span Counter (Life Span Counter Limit): "Activated", Before: "0", After: "1")"},
        {CounterLabelLine(Who, "Test Probe 3", "Test Probe 3", "Probe C"),
         R"(ID: "S1234", Name: "Ann Lee", Life Span Counter Label (Life Span Counter): "Test Probe 3", Before: "Test Probe 3", After: "Probe C")"},
        {CounterResetLine(Who, "Test Probe 3", 101, 0),
         R"(ID: "S1234", Name: "Ann Lee", Life Span Counter Value (Reset Life Span Counter): "Test Probe 3", Before: "101", After: "0")"},
        {DisplaySelectionLine(Who, "Sorter Chute A2", 1, 0),
         R"(ID: "S1234", Name: "Ann Lee", Life Span Counter (Life Span Display): "Sorter Chute A2", Before: "1", After: "0")"},
        {ResetRemarkLine(Who, "S1234", "Ann Lee", "27/12/2026, 10:30:00", "Test Probe 3",
                         "probe tips replaced"),
         R"(ID: "S1234", Name: "Ann Lee", Life Span Counter (Reset Life Span Remark): Staff ID: "S1234", Staff Name: "Ann Lee", Date: "27/12/2026, 10:30:00", Lifespan Counter: "Test Probe 3", Remark: "probe tips replaced")"},
        {CounterResetLine({"", ""}, "Test Probe 1", 5, 0),
         R"(ID: "", Name: "", Life Span Counter Value (Reset Life Span Counter): "Test Probe 1", Before: "5", After: "0")"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.line, c.golden);
}

// A label or remark typed with a quote or a line break stays inside its field: it can neither
// close the field nor begin a forged line of its own.
TEST(LifespanAuditLine, TypedTextCannotSplitOrForgeALine)
{
    // The typed text holds a CR, an LF and a quote. In the raw golden string below, \r, \n and \"
    // are two characters each, so the result stays one physical line and the quote does not end
    // the After field.
    const AnsiString label = "Probe\r\n2026/12/27 10:00:00 AM@# : ID: \"X";
    EXPECT_EQ(
        CounterLabelLine(Who, "Test Probe 1", "Test Probe 1", label),
        R"(ID: "S1234", Name: "Ann Lee", Life Span Counter Label (Life Span Counter): "Test Probe 1", Before: "Test Probe 1", After: "Probe\r\n2026/12/27 10:00:00 AM@# : ID: \"X")");
    // The remark passed in holds a backslash followed by a quote. The backslash has to be doubled
    // as well: with the quote alone escaped, the field would contain \\" and read as an escaped
    // backslash followed by the end of the field.
    EXPECT_EQ(
        ResetRemarkLine(Who, "S1234", "Ann Lee", "d", "c", "a \\\" b"),
        R"(ID: "S1234", Name: "Ann Lee", Life Span Counter (Reset Life Span Remark): Staff ID: "S1234", Staff Name: "Ann Lee", Date: "d", Lifespan Counter: "c", Remark: "a \\\" b")");
}

class LifespanDailyLog : public ::testing::Test {
protected:
    LifespanDailyLog()
    {
        // The folder must exist before a line is appended, because the log does not create it; the
        // failed write test below relies on that.
        std::filesystem::create_directories("MachineLog/LifespanCounter");
        log_.Folder = "MachineLog\\LifespanCounter\\";
    }
    static std::string File()
    {
        // Binary mode keeps the CR LF pairs that the tests compare. The file name is the day of
        // the fake clock, so a new date there needs a new name here.
        std::ifstream in("MachineLog/LifespanCounter/2024_05_01.RTF", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Declared ahead of log_, so the fake time is in force before the log is built and until it is
    // destroyed. 15:07:09 is stamped as 03:07:09 PM.
    rtl::ScopedFakeClock clock_{EncodeDate(2024, 5, 1) + EncodeTime(15, 7, 9, 0)};
    CLifespanDailyLog log_;
};

TEST_F(LifespanDailyLog, LinesAreAppendedWithTheirTimeStamp)
{
    log_.AppendDailyLog("Test Probe 1 reach lifespan limit!! Please CHANGE material!!");
    // Empty text is not skipped: it gives a line with the time stamp and CR LF alone.
    log_.AppendDailyLog("");
    EXPECT_EQ(File(),
              "2024/05/01 03:07:09 PM@# : Test Probe 1 reach lifespan limit!! Please CHANGE "
              "material!!\r\n2024/05/01 03:07:09 PM@# : \r\n");
}

TEST_F(LifespanDailyLog, AFailedWriteIsReportedOnceAndNeverThrown)
{
    std::filesystem::remove_all("MachineLog/LifespanCounter");
    EXPECT_NO_THROW(log_.AppendDailyLog("one"));
    EXPECT_TRUE(log_.Failing());
    EXPECT_NO_THROW(log_.AppendDailyLog("two"));
    std::filesystem::create_directories("MachineLog/LifespanCounter");
    // With the folder back, the next append succeeds and clears Failing(). Lines "one" and "two"
    // are lost, not queued, so the file holds "three" alone.
    log_.AppendDailyLog("three");
    EXPECT_FALSE(log_.Failing());
    EXPECT_EQ(File(), "2024/05/01 03:07:09 PM@# : three\r\n");
}

}  // namespace

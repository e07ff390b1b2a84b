/*
 * Fills report templates from small table-backed providers and checks the text, the output list,
 * the report file name and the number of parse ends. The fixture's parser starts with one provider
 * and no lines; tests that need a template build their own parser on the same first provider,
 * whose counters they then read. The clock is fake because Generate stamps the time that
 * GetReportFileName later formats. The last test calls the format functions directly, with no
 * parser.
 */
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "reports/ReportParser.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace {

// Answers from a table; a format "X" wraps the value in brackets so a test sees which provider
// formatted it. Counts the ends of parse it is told.
class TableProvider : public CReportVarInterface {
public:
    explicit TableProvider(std::map<std::string, std::string> values) : values_(std::move(values))
    {
    }
    AnsiString GetVariableValue(const AnsiString& name) override
    {
        // Recorded ahead of the throw, so a name that fails is still listed as asked.
        asked.push_back(name);
        if (name == "BOOM") throw std::runtime_error("provider failure");
        auto it = values_.find(name);
        // An unknown name and a stored empty text look the same to the parser: both mean "no
        // answer", and the next provider is asked.
        return it == values_.end() ? AnsiString() : AnsiString(it->second);
    }
    AnsiString FormatValue(const AnsiString& format, const AnsiString& value) override
    {
        // Without this, format "X" would turn an empty value into "[]", which is no longer empty.
        if (value.empty()) return value;
        return format == "X" ? "[" + value + "]" : value;
    }
    void EndParse() override { ++ends; }
    std::vector<AnsiString> asked;
    int ends = 0;

private:
    std::map<std::string, std::string> values_;
};

struct LineCase {
    const char* line;
    const char* filled;
};

class ReportParser : public ::testing::Test {
protected:
    TableProvider first_{{{"LOT", "L123"}, {"EMPTY", ""}, {"", ""}}};
    // LOT is in both tables: "never" would appear in the output if the parser went past the first
    // non-empty answer.
    TableProvider second_{{{"EMPTY", "second"}, {"LOT", "never"}}};
    CReportParser parser_{&first_, static_cast<TStringList*>(nullptr)};
    rtl::FakeClock clock_{EncodeDate(2026, 12, 16) + EncodeTime(14, 5, 0, 0)};
    // clock_ must be declared before previous_, whose initialiser installs it. The destructor body
    // puts the old clock back while clock_ still exists.
    rtl::Clock* previous_ = rtl::SetClock(&clock_);
    ~ReportParser() override { rtl::SetClock(previous_); }
};

}  // namespace

TEST_F(ReportParser, FillsEachLineAsTheGrammarSays)
{
    parser_.AddVariableProvider(&second_);
    const LineCase cases[] = {
        {"Lot: &&LOT&& done", "Lot: L123 done"},
        {"&&NOBODY&& and &&NOBODY:UC&&", "&&NOBODY&& and &&NOBODY:UC&&"},
        {"&&&&", "&&&&"},                                // empty name, unanswered
        {"open &&LOT and more", "open &&LOT and more"},  // no closing mark
        {"ends &&", "ends &&"},
        {"&&&", "&&&"},
        {"&&LOT&& text &&", "L123 text &&"},
        {"&&LOT:X:Y&&", "L123"},      // format "X:Y" is not X
        {"&&LOT:X&&", "[L123]"},      // the first provider formats its own answer
        {"&&EMPTY:X&&", "[second]"},  // the second answers, formatted by itself
        {"a & b", "a & b"},
        {"", ""},
    };
    for (const LineCase& c : cases) EXPECT_EQ(parser_.ParseLine(c.line), c.filled) << c.line;
}

TEST_F(ReportParser, PassesTheWholeFormatAfterTheFirstColonAndNeverRescansAnAnswer)
{
    TableProvider marks{{{"A", "&&LOT&&"}}};
    CReportParser p(&marks, static_cast<TStringList*>(nullptr));
    EXPECT_EQ(p.ParseLine("&&A&&"), "&&LOT&&");
    marks.asked.clear();
    // The name ends at the first colon, so the provider is asked for A and not for
    // "A:DATETIME_hh".
    p.ParseLine("&&A:DATETIME_hh:nn&&");
    ASSERT_EQ(marks.asked.size(), 1u);
    EXPECT_EQ(marks.asked[0], "A");
}

TEST_F(ReportParser, GeneratesFromAFileReloadedEachTimeAndNamesTheReport)
{
    ForceDirectories("Template");
    rtl::WriteFileAtomic("Template\\T.txt", "Lot &&LOT&&\r\n\r\nend\r\n");
    CReportParser p(&first_, " Template\\T.txt ");
    EXPECT_EQ(p.TemplateFileName, "Template\\T.txt");
    // Nothing has been generated yet, so there is no time to format and the time part stays out of
    // the name.
    EXPECT_EQ(p.GetReportFileName("L_", "", "txt", "yyyymmddhhnn"), "L_.txt");
    TStringList* out = p.Generate();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Text(), "Lot L123\r\n\r\nend\r\n");
    EXPECT_EQ(first_.ends, 1);

    // One leading dot of the extension is dropped. In " .txt" the space comes first, so the dot is
    // kept and the name ends in "..txt", although the space itself goes.
    const struct {
        const char* ext;
        const char* name;
    } names[] = {{"txt", "L_202612161405.txt"},
                 {".txt", "L_202612161405.txt"},
                 {" .txt", "L_202612161405..txt"},
                 {"", "L_202612161405"}};
    for (const auto& n : names)
        EXPECT_EQ(p.GetReportFileName("L_", "", n.ext, "yyyymmddhhnn"), n.name) << n.ext;

    rtl::WriteFileAtomic("Template\\T.txt", "");
    clock_.Advance(std::chrono::minutes(1));
    out = p.Generate();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Count(), 0);  // an empty template still stamps its time
    EXPECT_EQ(p.GetReportFileName("", "", "", "hhnn"), "1406");

    // A template that cannot be loaded gives a null list and leaves the earlier stamp, 14:06, in
    // place.
    DeleteFile("Template\\T.txt");
    EXPECT_EQ(p.Generate(), nullptr);
    EXPECT_EQ(p.GetReportFileName("", "", "", "hhnn"), "1406");
    CReportParser missing(&first_, "Template\\None.txt");
    EXPECT_EQ(missing.Generate(), nullptr);
    EXPECT_EQ(parser_.Generate(), nullptr);  // no lines at all
}

TEST_F(ReportParser, AProviderFailurePassesOutKeepsThePartAndStillEndsTheParse)
{
    TStringList lines;
    lines.Add("&&LOT&&");
    lines.Add("&&BOOM&&");
    lines.Add("never");
    CReportParser p(&first_, &lines);
    EXPECT_THROW(p.Generate(), std::runtime_error);
    ASSERT_NE(p.Output(), nullptr);
    EXPECT_EQ(p.Output()->Text(), "L123\r\n");
    // The exception leaves Generate before the time is stamped, so the finished first line remains
    // in Output but does not count as a generated report.
    EXPECT_EQ(p.LastGenerated, 0.0);
    EXPECT_EQ(first_.ends, 1);

    TStringList out;
    // ParseTemplate empties the target list first; otherwise "stale" would stand above the new
    // lines.
    out.Add("stale");
    lines.Delete(1);
    p.ParseTemplate(&lines, &out);
    EXPECT_EQ(out.Text(), "L123\r\nnever\r\n");
    EXPECT_EQ(p.LastGenerated, 0.0);  // ParseTemplate stamps nothing
}

TEST(ReportFormat, AppliesTheSharedFormatWords)
{
    // Format words match in either case and with spaces around them; a value that does not fit its
    // format comes back unchanged. BCD reads hex digits as decimal ones: 582 is 0x246, giving 246.
    // S5TIME 8229 is 0x2025: time base 2 means one second, times 025, giving 25000 ms.
    const struct {
        const char* format;
        const char* value;
        const char* out;
    } cases[] = {
        {"", "abc", "abc"},
        {"uc", "abc", "ABC"},
        {" LC ", "AbC", "abc"},
        {"bool", "0", "FALSE"},
        {"BOOL", "5", "TRUE"},
        {"BOOL", "x", "x"},
        {"BCD", "1.5", "1.5"},
        {"BCD", "582", "246"},
        {"S5TIME", "8229", "25000"},
        {"S5TIME", "x", "x"},
        {"XYZ", "v", "v"},
        {"UC", "", ""},
        {"DATETIME_yyyy", "not a date", "not a date"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyReportFormat(c.format, c.value), c.out) << c.format << " " << c.value;
    EXPECT_EQ(ApplyReportFormat("DATETIME_yyyy-mm-dd AM/PM",
                                DateTimeToStr(EncodeDate(2026, 3, 4) + EncodeTime(15, 0, 0, 0))),
              "2026-03-04 PM");
    EXPECT_EQ(TwoDecimals(97.5), "97.50");
}

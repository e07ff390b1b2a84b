// The variant's report window: reports 5 and 6 over whole days from the statistics rows and the
// error log, the date checks, and the pages it has.
#include "tests/reports/ErrorLogFixture.h"

#include "core/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/ReportGenerate.h"

namespace {

// Generates reports 5 and 6 in the report window and checks the lines they leave in the result
// memo. A test inserts statistics or error rows, sets the period on the report's page with Days(),
// clicks that report's button and reads the memo through Lines(). Reports are numbered from 1 but
// the control arrays from 0, so report 5 has button 4. A refused period shows a dialog instead and
// must leave the memo as it was.
class VariantReports : public ErrorLogVariables {
protected:
    std::unique_ptr<TfrmReportGenerate> Window()
    {
        Data();
        auto w = std::make_unique<TfrmReportGenerate>(nullptr);
        w->DoCreate();
        // The window is never shown here, so its activation handler is called by hand.
        w->FormActivate(nullptr);
        return w;
    }
    static void Stats(TDateTime when, int input, double yield)
    {
        db::TQuery q;
        q.setDatabaseName("ORVO");
        q.SQL()->Add(
            "INSERT INTO StatsReport (ReportDate, TotalInput, TotalOutput, Yield, "
            "LotNo) VALUES (:D, :I, :I, :Y, 'L')");
        q.ParamByName("D")->setAsDateTime(when);
        q.ParamByName("I")->setAsInteger(input);
        q.ParamByName("Y")->setAsFloat(yield);
        q.ExecSQL();
    }
    static std::vector<AnsiString> Lines(TfrmReportGenerate& w)
    {
        std::vector<AnsiString> lines;
        for (int i = 0; i < w.memoResult->Lines()->Count(); ++i)
            lines.push_back(w.memoResult->Lines()->Strings(i));
        return lines;
    }
    static void Days(TfrmReportGenerate& w, int page, TDateTime from, TDateTime to)
    {
        w.RptDateFrom[size_t(page - 1)]->setDate(from);
        w.RptDateTo[size_t(page - 1)]->setDate(to);
    }
    vcl::ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(VariantReports, TheWindowHasNoTimePickersNorExportsAndOpensOnItsFirstPage)
{
    auto w = Window();
    EXPECT_EQ(w->Caption(), "Report Generator");
    EXPECT_EQ(w->tabReport[5]->Caption(), "Report #6: Daily Statistics");
    EXPECT_EQ(w->pageReport->ActivePage(), w->tabReport[0]);
    EXPECT_EQ(w->find<vcl::TDateTimePicker>("Rpt5TimeFrom"), nullptr);
    EXPECT_EQ(w->find<vcl::TButton>("btnExportStatisticsToCSV"), nullptr);
}

TEST_F(VariantReports, ReportFiveSumsTheStatisticsRowsOfWholeDays)
{
    Stats(Day() - 2 + 0.1, 100, 90);  // 14 December, early
    Stats(Day() - 1 + 0.99, 50, 80);  // 15 December, late in the day
    Stats(Day() - 3 + 0.5, 7, 10);    // 13 December: outside
    auto w = Window();
    // These times are 18:00 on the 14th and 06:00 on the 15th. Taken literally they would shut out
    // both rows, which lie at 02:24 on the 14th and about 23:45 on the 15th.
    Days(*w, 5, Day() - 2 + 0.75, Day() - 1 + 0.25);  // the times of day do not matter
    w->btnGenerateRpt[4]->Click();
    const std::vector<AnsiString> lines = Lines(*w);
    ASSERT_GE(lines.size(), 20u);
    EXPECT_EQ(lines[0], "Report Type: Machine Statistics");
    EXPECT_EQ(lines[1],
              "[If date range more than 1 day, some data will be in Average Statistics.]");
    EXPECT_EQ(lines[2], "Report Date: " + DateToStr(Day() - 2) + " to " +
                            DateTimeToStr(Day() - 1 + EncodeTime(23, 59, 59, 0)));
    EXPECT_EQ(lines[3], "");
    // 100 + 50; the row of the 13th would make it 157.
    EXPECT_EQ(lines[4], "Total Input: 150");
    EXPECT_EQ(lines[5], "Total Output: 150");
    // (90 + 80) / 2 = 85, each row weighing the same. Weighted by input it would be about 86.67.
    EXPECT_EQ(lines[7], "Yield: 85");  // the average over the two days
    EXPECT_EQ(lines[19].rfind("OEE [overall]: ", 0), 0u);
    EXPECT_EQ(w->pageReport->ActivePage(), w->tabReportResult);
    EXPECT_EQ(Log().ErrorTypeFilter, 3);
}

TEST_F(VariantReports, ReportSixAddsTheThreeErrorSectionsOfTheirTypes)
{
    // The second and third arguments are hours of the day, the fourth is the error type: 1 for
    // assist, 0 for info.
    Row(1201, 1, 2, 1);   // assist, on the fixture's day
    Row(900, 3, 3.5, 0);  // info
    auto w = Window();
    Days(*w, 6, Day(), Day());
    w->btnGenerateRpt[5]->Click();
    const std::vector<AnsiString> lines = Lines(*w);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Report Type: Machine Statistics");
    EXPECT_EQ(lines[1].rfind("Report Date: ", 0), 0u);  // no second line in report 6
    // A heading that is not found gives lines.size(), not an error.
    auto at = [&](const char* text) {
        return size_t(std::find(lines.begin(), lines.end(), AnsiString(text)) - lines.begin());
    };
    const size_t all = at("Handler Report: All Machine Error");
    const size_t info = at("Handler Report: Information-Type Error Only");
    const size_t assist = at("Handler Report: Assist-Type Error Only");
    // The chain up to lines.size() proves both the order of the headings and that all three exist,
    // so the index and the section ranges below stay within the lines.
    ASSERT_LT(all, info);
    ASSERT_LT(info, assist);
    ASSERT_LT(assist, lines.size());
    EXPECT_EQ(lines[all + 1], AnsiString(53, '='));
    // The range excludes its end, so a section stops just before the next heading.
    auto has = [&](size_t from, size_t to, const char* part) {
        for (size_t i = from; i < to; ++i)
            if (lines[i].find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(all, info, "Total Alarm: 2"));
    EXPECT_TRUE(has(info, assist, "Door open"));
    // Each typed section must also lack the other type's row; finding its own row alone would not
    // show that the filter works.
    EXPECT_FALSE(has(info, assist, "Collet vacuum"));
    EXPECT_TRUE(has(assist, lines.size(), "Collet vacuum"));
    EXPECT_FALSE(has(assist, lines.size(), "Door open"));
}

TEST_F(VariantReports, AFutureOrReversedPeriodIsRefusedWithTheReportsName)
{
    auto w = Window();
    // The marker text shows at the end that neither refused report touched the memo.
    w->memoResult->setText("kept");
    Days(*w, 5, Day(), Day() + 1);
    w->btnGenerateRpt[4]->Click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Future date report not allowed!!");
    EXPECT_EQ(dialogs.last().caption, "Report Type #5");
    // Neither day lies in the future, so only the reversed order can cause this refusal.
    Days(*w, 6, Day(), Day() - 1);
    w->btnGenerateRpt[5]->Click();
    EXPECT_EQ(dialogs.last().text, "Invalid date range!!");
    EXPECT_EQ(dialogs.last().caption, "Report Type #6");
    EXPECT_EQ(w->memoResult->Text(), "kept");
}

// The report generator window over a seeded error log: its templates, date checks, category
// list, exports and saves.
#include "tests/reports/ErrorLogFixture.h"

#include "platform/rtl/Files.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/ReportGenerate.h"

#include <filesystem>

namespace {

class ReportGenerator : public ErrorLogVariables {
protected:
    ReportGenerator()
    {
        window = std::make_unique<TfrmReportGenerate>(nullptr);
        window->FormActivate(nullptr);
    }
    // Page p's period: days from and to (midnight), the times of day as given.
    void Pick(int p, TDateTime from, TDateTime to, TDateTime fromTime = 0, TDateTime toTime = 0)
    {
        window->RptDateFrom[size_t(p - 1)]->setDate(from);
        window->RptDateTo[size_t(p - 1)]->setDate(to);
        window->RptTimeFrom[size_t(p - 1)]->setTime(fromTime);
        window->RptTimeTo[size_t(p - 1)]->setTime(toTime);
    }
    static std::string Path(const char* name)
    {
        return (std::filesystem::current_path() / name).string();
    }
    vcl::ScriptedDialogs dialogs;
    std::unique_ptr<TfrmReportGenerate> window;
};

}  // namespace

TEST_F(ReportGenerator, DateChecksStopTheReportWithTheirBox)
{
    struct Case {
        int page;
        TDateTime from, to;
        const char* box;  // null: the report is built
    };
    const TDateTime today = Day();
    const std::vector<Case> cases = {
        {3, today, today - 1, "Invalid date range!!"},
        {5, today - 3, today + 1, "Future date report not allowed!!"},
        {1, today - 3, today, nullptr},
        {6, today, today, nullptr},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        window->memoResult->Clear();
        Pick(c.page, c.from, c.to, EncodeTime(18, 0, 0, 0), EncodeTime(6, 0, 0, 0));
        window->btnGenerateClick(c.page);
        if (c.box) {
            ASSERT_EQ(dialogs.count(), 1u) << c.page;
            EXPECT_EQ(dialogs.last().text, c.box);
            EXPECT_EQ(dialogs.last().caption, "Report Type #" + IntToStr(c.page));
            EXPECT_EQ(dialogs.last().flags, vcl::MB_OK);
            EXPECT_TRUE(window->memoResult->Text().empty());
        } else {
            EXPECT_EQ(dialogs.count(), 0u) << c.page;  // a later start on the same day passes
            EXPECT_EQ(window->pageReport->ActivePage(), window->tabReportResult);
        }
    }
}

TEST_F(ReportGenerator, TemplatesOfEachReport)
{
    Pick(6, EncodeDate(2012, 5, 1), EncodeDate(2012, 5, 3));
    const TfrmReportGenerate::Report six = window->Template(6);
    ASSERT_EQ(six.title.size(), 3u);
    EXPECT_EQ(six.title[1], "Report Date: 01/05/2012 TO 03/05/2012\r\n");
    ASSERT_EQ(six.body.size(), 21u);
    EXPECT_EQ(six.body[15], "MUBF: &&MD_STATS_AVG_MUBF&&\r\n");
    Pick(5, Day() - 1, Day(), EncodeTime(7, 30, 15, 0), EncodeTime(8, 0, 0, 0));
    const TfrmReportGenerate::Report five = window->Template(5);
    EXPECT_EQ(five.title[1], "Report Date: 15/12/2026 07:30:15 TO 16/12/2026 08:00:00");
    EXPECT_EQ(five.body.size(), 16u);
    EXPECT_EQ(five.body.back(), "OEE [Overall]: &&MD_MCSTATS_OEE&& %");
    EXPECT_EQ(window->Template(1).title[0],
              "Report Type: Error Frequency for Info & Assist [3]\r\n");
    EXPECT_EQ(window->Template(3).body[0], "&&MD_COLLET_LIST_FREQ&&");

    // The daily table has no MUBF column: its not-found text, and the lines after the parse.
    window->btnGenerateClick(6);
    EXPECT_NE(window->memoResult->Text().find("MUBF: FORMULA_NOT_FOUND"), std::string::npos);
    EXPECT_EQ(window->memoResult->Lines()->Strings(0),
              "Report Type: Machine Statistics Based on Date Range");
    EXPECT_EQ(window->memoResult->Lines()->Strings(1), "");
}

TEST_F(ReportGenerator, CategoryListFilledOnceAndChoicesPrintedAsTheyStand)
{
    Exec("INSERT INTO Error VALUES (1400, '&&DB12.DBW0&&', 'Odd category')");
    window->FormActivate(nullptr);
    window->FormActivate(nullptr);
    ASSERT_EQ(window->cbCategory->Items()->Count(), 4);      // each category once
    EXPECT_EQ(window->cbCategory->Text(), "&&DB12.DBW0&&");  // sorted first
    Pick(2, Day(), Day());
    window->btnGenerateClick(2);
    EXPECT_EQ(window->memoResult->Lines()->Strings(0),
              "Report Type: Error Frequency for Category [&&DB12.DBW0&&]");
    EXPECT_EQ(Log().CategoryFilter, "&&DB12.DBW0&&");

    window->txtColletNo->setText("12a");
    window->btnGenerateClick(4);
    EXPECT_EQ(window->txtColletNo->Text(), "0");
    EXPECT_EQ(window->memoResult->Lines()->Strings(0),
              "Report Type: Error Frequency for Collet No. [0]");
}

TEST_F(ReportGenerator, ErrorTypeExportWritesTheCsvWhole)
{
    Row(1300, 3, 3 + 5.0 / 3600, 1);
    Row(1300, 4, 4 + 5.0 / 3600, 1);
    window->memoResult->setText("earlier");
    window->cbErrorType->setItemIndex(1);
    Pick(1, Day(), Day(), 0, EncodeTime(23, 59, 59, 0));
    dialogs.answerFile(Path("types.csv"));
    window->btnExportErrorTypeToCSVClick(nullptr);
    EXPECT_TRUE(window->memoResult->Text().empty());  // this export clears the result
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].caption, "Save Report As Text");
    EXPECT_EQ(dialogs.last().text, "Report Saved As " + Path("types.csv"));
    EXPECT_EQ(dialogs.last().caption, "Error Type - Save Report As CSV");
    EXPECT_EQ(dialogs.last().flags, vcl::MB_OK | vcl::MB_ICONINFORMATION);
    // Each line ends in CR LF, so the title lines that end in one are followed by an empty line.
    EXPECT_EQ(rtl::ReadWholeFile(Path("types.csv")),
              "Report Type: Error Frequency for Assist [1]\r\n\r\n"
              "Report Date: 16/12/2026 TO 16/12/2026 23:59:59\r\n\r\n\r\n\r\n"
              "Frequency,Duration,Alarm Code,Alarm Category,Alarm Description\r\n" +
                  std::string(100, '=') +
                  "\r\n2,10s,1300,Tape,\"Cover tape, broken \"\"A\"\"\"\r\n\r\n\r\n"
                  "Total Alarm,2\r\nTotal Alarm Duration,10s\r\n");
    EXPECT_FALSE(std::filesystem::exists(Path("types.csv.tmp")));
}

TEST_F(ReportGenerator, CancelledAndFailedSaves)
{
    // A cancelled export has still built its report; a cancelled Save says nothing.
    Pick(5, Day(), Day());
    Log().ReportFromDate = 0;
    window->btnExportStatisticsToCSVClick(nullptr);
    EXPECT_EQ(Log().ReportFromDate, Day());
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.last().text, "No Save Path Selected ! File Saving Process will aborted !");
    EXPECT_EQ(dialogs.last().caption, "MC Statistics - Save Report As CSV");
    EXPECT_EQ(dialogs.last().flags, vcl::MB_OK | vcl::MB_ICONWARNING);
    dialogs.clear();
    window->btnSaveClick(nullptr);
    EXPECT_EQ(dialogs.count(), 1u);  // the file dialog only

    window->memoResult->setText("line 1\r\nline 2");
    dialogs.answerFile(Path("result.txt"));
    window->btnSaveClick(nullptr);
    EXPECT_EQ(rtl::ReadWholeFile(Path("result.txt")), "line 1\r\nline 2\r\n");
    EXPECT_EQ(dialogs.last().text, "Report saved as " + Path("result.txt"));
    EXPECT_EQ(dialogs.last().caption, "Save Report");

    // A folder that does not exist: the box names the file, nothing is left behind.
    const std::string missing = Path("no-such-folder/result.txt");
    dialogs.answerFile(missing);
    window->btnSaveClick(nullptr);
    EXPECT_EQ(dialogs.last().text, "The report could not be written to " + missing + " !");
    EXPECT_EQ(dialogs.last().flags, vcl::MB_OK | vcl::MB_ICONWARNING);
    EXPECT_FALSE(std::filesystem::exists(Path("no-such-folder")));
}

TEST_F(ReportGenerator, DesignAsCreated)
{
    TfrmReportGenerate fresh(nullptr);
    const std::vector<AnsiString> pages = {"Report #1: Error Type",
                                           "Report #2: Category",
                                           "Report #3: Collet Group",
                                           "Report #4: Collet No",
                                           "Report #5: Statistics",
                                           "Report #6: Statistics(old)",
                                           "Result"};
    ASSERT_EQ(fresh.pageReport->PageCount(), int(pages.size()));
    for (int i = 0; i < int(pages.size()); ++i)
        EXPECT_EQ(fresh.pageReport->Pages(i)->Caption(), pages[size_t(i)]);
    EXPECT_EQ(fresh.pageReport->ActivePage(), fresh.tabReport[4]);
    EXPECT_EQ(fresh.Caption(), "Report Generator");
    EXPECT_EQ(fresh.cbErrorType->Items()->Count(), 4);
    EXPECT_EQ(fresh.cbErrorType->Items()->Strings(3), "Info & Assist [3]");
    EXPECT_EQ(fresh.txtColletNo->Text(), "0");
    EXPECT_EQ(fresh.RptDateFrom[5]->Date(), EncodeDate(2012, 6, 28));
    EXPECT_EQ(fresh.RptTimeTo[2]->Time(), 0.0);
    EXPECT_EQ(fresh.SaveDialog->Title(), "Save Report As Text");
    EXPECT_EQ(fresh.SaveDialog->Filter(), "Text File|txt");
    EXPECT_EQ(fresh.SaveDialog->DefaultExt(), "txt");
    EXPECT_TRUE(fresh.memoResult->ReadOnly());
    for (const char* name : {"btnGenerateRpt6", "Rpt3TimeFrom", "btnExportStatisticsToCSV"})
        EXPECT_NE(fresh.find<vcl::TComponent>(name), nullptr) << name;
    // The activation: pages 1 to 5 from the first of the month to today, page 6 kept.
    fresh.FormActivate(nullptr);
    EXPECT_EQ(fresh.RptDateFrom[0]->Date(), EncodeDate(2026, 12, 1));
    EXPECT_EQ(fresh.RptDateTo[4]->Date(), Day());
    EXPECT_EQ(fresh.RptDateFrom[5]->Date(), EncodeDate(2012, 6, 28));
    EXPECT_EQ(fresh.cbErrorType->ItemIndex(), 3);
}

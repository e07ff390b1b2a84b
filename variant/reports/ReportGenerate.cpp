// The variant program's report window: its design without time pickers or CSV exports, whole-day
// periods, and its reports 5 (machine statistics) and 6 (daily statistics with three error
// sections). Activation, the date check, reports 1 to 4, Save and Close are
// reports/ReportGenerateRun.cpp.
#include "reports/ReportGenerate.h"

#include "core/DateUtils.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/ReportParser.h"

TfrmReportGenerate* frmReportGenerate = nullptr;

namespace {

// These are values of the errorType argument of Build and Parse. Report 1 passes the item index of
// its error-type box in the same argument, so the order of that box's items has to agree with
// them.
constexpr std::uint8_t kInfoAndAssist = 3, kInfo = 0, kAssist = 1;

// Report 5's template; report 6 takes it without its second line.
const char* const kStatistics[] = {
    "Report Type: Machine Statistics\n",
    "[If date range more than 1 day, some data will be in Average Statistics.]\n",
    nullptr,  // the report date line
    "\n",
    "Total Input: &&MD_STATS_SUM_TOTALINPUT&&\n",
    "Total Output: &&MD_STATS_SUM_TOTALOUTPUT&&\n",
    "Total Quantity Tested: &&MD_STATS_SUM_TOTALTESTED&&\n",
    "Yield: &&MD_STATS_AVG_YIELD&&\n",
    "UPH: &&MD_STATS_AVG_UPH&&\n",
    "Total Operating Time: &&MD_STATS_SUM_OPERATINGTIME&&\n",
    "Total Assist Down Time: &&MD_STATS_SUM_DOWNTIMEASSIST&&\n",
    "Total Idle Time: &&MD_STATS_SUM_DOWNTIMEIDLE&&\n",
    "Total Number of Alarm for Assist: &&MD_STATS_SUM_ASSISTCOUNT&&\n",
    "MTBA: &&MD_STATS_AVG_MTBA&&\n",
    "MTTA: &&MD_STATS_AVG_MTTA&&\n",
    "MUBA: &&MD_STATS_AVG_MUBA&&\n",
    "Quality: &&MD_STATS_AVG_QUALITY&&\n",
    "Performance: &&MD_STATS_AVG_PERFORMANCE&&\n",
    "Machine Availability: &&MD_STATS_AVG_AVAILABILITY&&\n",
    "OEE [overall]: &&MD_STATS_AVG_OEE&&\n",
};

// Report 6's error sections: the first line and the error type of each.
const struct {
    const char* title;
    std::uint8_t errorType;
} kErrorSections[] = {
    {"Handler Report: All Machine Error\n", kInfoAndAssist},
    {"Handler Report: Information-Type Error Only\n", kInfo},
    {"Handler Report: Assist-Type Error Only\n", kAssist},
};

// Adds nothing between the lines, because the templates of reports 5 and 6 carry their own "\n".
// Reports 1 to 4 go through Joined instead, which puts CR LF between lines.
AnsiString Concatenated(const std::vector<AnsiString>& lines)
{
    AnsiString s;
    for (const AnsiString& l : lines) s += l;
    return s;
}

}  // namespace

TfrmReportGenerate::TfrmReportGenerate(vcl::TComponent* owner) : vcl::TForm(owner)
{
    BuildDesign();
}

TfrmReportGenerate::~TfrmReportGenerate() = default;

void TfrmReportGenerate::BuildDesign()
{
    using namespace vcl;
    using F = TfrmReportGenerate;
    // One lambda serves all six Generate buttons; n goes on as the report number, which
    // btnGenerateClick expects as 1 to 6. The form is captured by reference, so the handlers must
    // not outlive it.
    auto generate = [](F& f, TComponent& c, int n, const design::Place&) {
        static_cast<TButton&>(c).OnClick = [&f, n](TObject*) { f.btnGenerateClick(n); };
    };
    auto datePicker = [](TDateTimePicker& p) {
        p.setKind(dtkDate);
        p.setDateFormat(dfShort);
    };
    // The common rows bring the pages that the rows below name as their parents through In, so
    // they stand first in the list.
    std::vector<design::Row<F>> rows = CommonDesignRows();
    const std::vector<design::Row<F>> own = {
        VCL_ROW_OF(TLabel, "lblFrom#")
            .Over(1, 6)
            .In("tabReport#")
            .Caption("From")
            .Bounds(16, 56, 40, 16),
        VCL_ROWS(RptDateFrom, "Rpt#DateFrom", 1, 6)
            .In("tabReport#")
            .Bounds(60, 52, 120, 21)
            .Init(datePicker),
        VCL_ROW_OF(TLabel, "lblTo#")
            .Over(1, 6)
            .In("tabReport#")
            .Caption("To")
            .Bounds(16, 86, 40, 16),
        VCL_ROWS(RptDateTo, "Rpt#DateTo", 1, 6)
            .In("tabReport#")
            .Bounds(60, 82, 120, 21)
            .Init(datePicker),
        VCL_ROWS(btnGenerateRpt, "btnGenerateRpt#", 1, 6)
            .In("tabReport#")
            .Caption("Generate")
            .Bounds(16, 120, 100, 27)
            .Then(generate),
        VCL_ROW(memoResult).In("tabReportResult").Align(alClient).Init([](TMemo& m) {
            // The result is only for reading; the Generate handlers replace its text as a whole.
            m.setReadOnly(true);
        }),
        VCL_ROW(SaveDialog).Init([](TSaveDialog& d) {
            d.setTitle("Save Report As");
            d.setFilter("Text File|txt");
            d.setDefaultExt("txt");
        }),
    };
    rows.insert(rows.end(), own.begin(), own.end());
    vcl::Build(*this,
               FormRow("frmReportGenerate")
                   .Caption("Report Generator")
                   .BorderStyle(bsDialog)
                   .FormStyle(fsMDIChild)
                   .Position(poMainFormCenter)
                   .WindowState(wsMinimized)
                   .ClientSize(792, 446),
               rows);
    // Indexed from 0 while the reports count from 1: pages[4] names report 5. The captions are set
    // after Build, when tabReport points to real sheets.
    const char* const pages[] = {"Report #1: Error Type",   "Report #2: Category",
                                 "Report #3: Collet Group", "Report #4: Collet No",
                                 "Report #5: Statistics",   "Report #6: Daily Statistics"};
    for (int i = 0; i < kReports; ++i) tabReport[size_t(i)]->setCaption(pages[i]);
    pageReport->setActivePage(tabReport[0]);
    // Without machine data the parser stays null, and the window still opens with all its pages.
    if (CMachineData* md = CMachineData::Existing()) {
        ReportParser = std::make_unique<CReportParser>(md, static_cast<TStringList*>(nullptr));
        // Adds the error log as a further source of variables beside the machine data given to the
        // constructor.
        ReportParser->AddVariableProvider(md->GetErrorLog());
    }
}

// Takes the page as 1 to 6 and does not check it; 0 would wrap around to a huge index. The same
// day in both pickers gives that whole day, from its start to its end. Whether From lies after To
// is not tested here; the Generate handlers call CheckDateRange before they use the period.
std::pair<TDateTime, TDateTime> TfrmReportGenerate::Period(int page) const
{
    const size_t i = size_t(page - 1);
    return {velmarke::StartOfDay(RptDateFrom[i]->Date()), velmarke::EndOfDay(RptDateTo[i]->Date())};
}

TfrmReportGenerate::Report TfrmReportGenerate::Template(int report) const
{
    const auto [from, to] = Period(report);
    // Only reports 5 and 6 are built from kStatistics; the rest of the function can rely on that.
    if (report <= 4) return ErrorTemplate(report, from, to);
    Report r;
    for (const char* line : kStatistics) {
        // The null entry marks the place of the one line that depends on the chosen dates. Testing
        // it first also keeps a null pointer from being turned into a string.
        if (!line)
            r.body.push_back("Report Date: " + DateTimeToStr(from) + " to " + DateTimeToStr(to) +
                             "\n");
        else
            r.body.push_back(line);
    }
    if (report == 6) {
        // Index 1 is the bracketed hint about averages, so the date line moves up behind the first
        // line. Inserting a template line ahead of the hint would make this remove the wrong one.
        // The two blank lines set the statistics off from the first error section.
        r.body.erase(r.body.begin() + 1);
        r.body.push_back("\n");
        r.body.push_back("\n");
    }
    return r;
}

std::vector<AnsiString> TfrmReportGenerate::Parse(const std::vector<AnsiString>& lines,
                                                  std::uint8_t errorType, TDateTime from,
                                                  TDateTime to)
{
    // The title part is left empty because title lines are written as they stand; with all lines
    // in the body, each one has its variables filled.
    return Build(Report{{}, lines}, errorType, from, to);
}

void TfrmReportGenerate::btnGenerateClick(int report)
{
    if (report == 5) return btnGenerateRpt5Click(nullptr);
    if (report == 6) return btnGenerateRpt6Click(nullptr);
    if (report < 1 || report > 4) return;
    const AnsiString caption = "Report Type #" + IntToStr(report);
    if (report == 1 && cbErrorType->Text().empty()) {
        Box("Error Type must not be empty!!", caption);
        return;
    }
    if (report == 2 && cbCategory->Text().empty()) {
        Box("Invalid Category!!", caption);
        return;
    }
    // Writes the number that will really be used back into the box: " 12 " becomes 12, and text
    // that is no number becomes 0. The filter below parses this cleaned text again.
    if (report == 4) txtColletNo->setText(IntToStr(StrToIntDef(Trim(txtColletNo->Text()), 0)));
    const size_t i = size_t(report - 1);
    // A refused range returns before any filter is set, so the previous result stays on view.
    if (!CheckDateRange(caption, RptDateFrom[i]->Date(), RptDateTo[i]->Date())) return;
    const auto [from, to] = Period(report);
    const std::uint8_t errorType =
        report == 1 ? std::uint8_t(std::max(0, cbErrorType->ItemIndex())) : kInfoAndAssist;
    CMachineData* md = CMachineData::Existing();
    // The category and the collet number do not travel through Build's arguments; they are stored
    // in the machine data and must be set before Build fills the lines.
    if (md && report == 2) md->SetErrorCategoryFilter(cbCategory->Text());
    if (md && report == 4) md->SetErrorColletFilter(StrToIntDef(txtColletNo->Text(), 0));
    memoResult->setText(Joined(Build(Template(report), errorType, from, to), false));
    pageReport->setActivePage(tabReportResult);
}

void TfrmReportGenerate::btnGenerateRpt5Click(vcl::TObject*)
{
    // Index 4 is report 5's pair of pickers, the same pair Period(5) reads.
    if (!CheckDateRange("Report Type #5", RptDateFrom[4]->Date(), RptDateTo[4]->Date())) return;
    const auto [from, to] = Period(5);
    const std::vector<AnsiString> lines = Parse(Template(5).body, kInfoAndAssist, from, to);
    memoResult->Clear();
    memoResult->setText(Concatenated(lines));
    pageReport->setActivePage(tabReportResult);
}

void TfrmReportGenerate::btnGenerateRpt6Click(vcl::TObject*)
{
    if (!CheckDateRange("Report Type #6", RptDateFrom[5]->Date(), RptDateTo[5]->Date())) return;
    const auto [from, to] = Period(6);
    // The statistics are parsed with both error types in the filter, before the sections narrow
    // it.
    AnsiString text = Concatenated(Parse(Template(6).body, kInfoAndAssist, from, to));
    // Each section needs its own Parse call, since one call works with a single error type. The
    // title and the rule pass through with the variable line, and the sections follow in the
    // table's order: both types, information, assist.
    for (const auto& section : kErrorSections)
        text += Concatenated(
            Parse({section.title, "=====================================================\n",
                   "&&MD_ERROR_LIST_FREQ_ERRORTYPE&&"},
                  section.errorType, from, to));
    memoResult->Clear();
    memoResult->setText(text);
    pageReport->setActivePage(tabReportResult);
}

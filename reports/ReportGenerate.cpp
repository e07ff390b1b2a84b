#include "reports/ReportGenerate.h"

#include "core/DateUtils.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/ReportParser.h"

#include <cmath>

TfrmReportGenerate* frmReportGenerate = nullptr;

namespace {

const char* const kCrLf = "\r\n";

// The day of a date picker with the time of day of a time picker, to the second.
TDateTime Join(TDateTime day, TDateTime time)
{
    const double t = time - std::floor(time);
    return std::floor(day) + std::floor(t * 86400.0 + 0.5) / 86400.0;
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
    const Style picker = Style();
    const TDateTime june28 = EncodeDate(2012, 6, 28);
    auto generate = [](F& f, TComponent& c, int n, const design::Place&) {
        static_cast<TButton&>(c).OnClick = [&f, n](TObject*) { f.btnGenerateClick(n); };
    };
    auto datePicker = [june28](TDateTimePicker& p, int n) {
        p.setKind(dtkDate);
        p.setDateFormat(dfShort);
        if (n == 6) p.setDate(june28);
    };
    auto timePicker = [](TDateTimePicker& p) {
        p.setKind(dtkTime);
        p.setTime(0);
    };
    std::vector<design::Row<F>> rows = CommonDesignRows();
    const std::vector<design::Row<F>> own = {
        VCL_ROW_OF(TLabel, "lblFrom#")
            .Over(1, 6)
            .In("tabReport#")
            .Caption("From")
            .Bounds(16, 56, 40, 16),
        VCL_ROWS(RptDateFrom, "Rpt#DateFrom", 1, 6)
            .In("tabReport#")
            .Like(picker)
            .Bounds(60, 52, 120, 21)
            .Init(datePicker),
        VCL_ROWS(RptTimeFrom, "Rpt#TimeFrom", 1, 6)
            .In("tabReport#")
            .Like(picker)
            .Bounds(190, 52, 100, 21)
            .Init(timePicker),
        VCL_ROW_OF(TLabel, "lblTo#")
            .Over(1, 6)
            .In("tabReport#")
            .Caption("To")
            .Bounds(16, 86, 40, 16),
        VCL_ROWS(RptDateTo, "Rpt#DateTo", 1, 6)
            .In("tabReport#")
            .Like(picker)
            .Bounds(60, 82, 120, 21)
            .Init(datePicker),
        VCL_ROWS(RptTimeTo, "Rpt#TimeTo", 1, 6)
            .In("tabReport#")
            .Like(picker)
            .Bounds(190, 82, 100, 21)
            .Init(timePicker),
        VCL_ROWS(btnGenerateRpt, "btnGenerateRpt#", 1, 6)
            .In("tabReport#")
            .Caption("Generate")
            .Bounds(16, 120, 100, 27)
            .Then(generate),
        VCL_ROW(btnExportErrorTypeToCSV)
            .In("tabReport1")
            .Caption("Export (*.csv)")
            .Bounds(124, 120, 100, 27)
            .OnClick(&F::btnExportErrorTypeToCSVClick),
        VCL_ROW(btnExportErrorCategoryToCSV)
            .In("tabReport2")
            .Caption("Export (*.csv)")
            .Bounds(124, 120, 100, 27)
            .OnClick(&F::btnExportErrorCategoryToCSVClick),
        VCL_ROW(btnExportStatisticsToCSV)
            .In("tabReport5")
            .Caption("Export (*.csv)")
            .Bounds(124, 120, 100, 27)
            .OnClick(&F::btnExportStatisticsToCSVClick),
        VCL_ROW(memoResult).In("tabReportResult").Align(alClient).Init([](TMemo& m) {
            m.setReadOnly(true);
        }),
        VCL_ROW(SaveDialog).Init([](TSaveDialog& d) {
            d.setTitle("Save Report As Text");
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
    const char* const pages[] = {"Report #1: Error Type",   "Report #2: Category",
                                 "Report #3: Collet Group", "Report #4: Collet No",
                                 "Report #5: Statistics",   "Report #6: Statistics(old)"};
    for (int i = 0; i < kReports; ++i) tabReport[size_t(i)]->setCaption(pages[i]);
    pageReport->setActivePage(tabReport[4]);
    if (CMachineData* md = CMachineData::Existing()) {
        ReportParser = std::make_unique<CReportParser>(md, static_cast<TStringList*>(nullptr));
        ReportParser->AddVariableProvider(md->GetErrorLog());
    }
}

void TfrmReportGenerate::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    Action = vcl::caMinimize;
}

std::pair<TDateTime, TDateTime> TfrmReportGenerate::Period(int page) const
{
    const size_t i = size_t(page - 1);
    return {Join(RptDateFrom[i]->Date(), RptTimeFrom[i]->Time()),
            Join(RptDateTo[i]->Date(), RptTimeTo[i]->Time())};
}

TfrmReportGenerate::Report TfrmReportGenerate::Template(int report) const
{
    const auto [from, to] = Period(report);
    const AnsiString dates = "Report Date: " + DateTimeToStr(from) + " TO " + DateTimeToStr(to);
    Report r;
    switch (report) {
        case 1:
        case 2:
        case 3:
        case 4:
            return ErrorTemplate(report, from, to);
        case 5:
            r.title = {"Report Type: Machine Statistics Based on Date Range", dates, kCrLf};
            r.body = {"Total Input: &&MD_MCSTATS_TOTALINPUT&&",
                      "Total Output: &&MD_MCSTATS_TOTALOUTPUT&&",
                      "Total Qty Tested: &&MD_MCSTATS_TOTALTESTED&&",
                      "Total Production Time: &&MD_MCSTATS_PLANNEDPRODTIME&&",
                      "Total Operating Time: &&MD_MCSTATS_OPERATINGTIME&&",
                      "Total Assist Down Time: &&MD_MCSTATS_DOWNTIMEASSIST&&",
                      "Total Number of Alarm for Assist: &&MD_MCSTATS_ASSISTCOUNT&&",
                      "Yield: &&MD_MCSTATS_YIELD&& %",
                      "UPH: &&MD_MCSTATS_UPH&&",
                      "MTBA: &&MD_MCSTATS_MTBA&&",
                      "MTTA: &&MD_MCSTATS_MTTA&&",
                      "MUBA: &&MD_MCSTATS_MUBA&&",
                      "Quality: &&MD_MCSTATS_QUALITY&& %",
                      "Performance: &&MD_MCSTATS_PERFORMANCE&& %",
                      "Availability: &&MD_MCSTATS_AVAILABILITY&& %",
                      "OEE [Overall]: &&MD_MCSTATS_OEE&& %"};
            break;
        default: {
            r.title = {AnsiString("Report Type: Machine Statistics Based on Date Range") + kCrLf,
                       dates + kCrLf, kCrLf};
            const char* const lines[] = {
                "Total Input: &&MD_STATS_SUM_TOTALINPUT&&",
                "Total Output: &&MD_STATS_SUM_TOTALOUTPUT&&",
                "Total Quantity Tested: &&MD_STATS_SUM_TOTALTESTED&&",
                "Yield: &&MD_STATS_AVG_YIELD&&",
                "Total Operating Time: &&MD_STATS_SUM_OPERATINGTIME&&",
                "Total Assist Down Time: &&MD_STATS_SUM_DOWNTIMEASSIST&&",
                "Total Failure Down Time: &&MD_STATS_SUM_DOWNTIMEFAILURE&&",
                "Total Idle Time: &&MD_STATS_SUM_DOWNTIMEIDLE&&",
                "Total Number of Alarm for Assist: &&MD_STATS_SUM_ASSISTCOUNT&&",
                "Total Number of Alarm for Failure: &&MD_STATS_SUM_FAILURECOUNT&&",
                "MTBA: &&MD_STATS_AVG_MTBA&&",
                "MTBF: &&MD_STATS_AVG_MTBF&&",
                "MTTA: &&MD_STATS_AVG_MTTA&&",
                "MTTR: &&MD_STATS_AVG_MTTR&&",
                "MUBA: &&MD_STATS_AVG_MUBA&&",
                "MUBF: &&MD_STATS_AVG_MUBF&&",
                "MUBE: &&MD_STATS_AVG_MUBE&&",
                "Quality: &&MD_STATS_AVG_QUALITY&&",
                "Performance: &&MD_STATS_AVG_PERFORMANCE&&",
                "Machine Availability: &&MD_STATS_AVG_AVAILABILITY&&",
                "OEE [overall]: &&MD_STATS_AVG_OEE&&"};
            for (const char* l : lines) r.body.push_back(AnsiString(l) + kCrLf);
        }
    }
    return r;
}

TfrmReportGenerate::Report TfrmReportGenerate::ExportTemplate(Export which) const
{
    switch (which) {
        case Export::ErrorType: {
            Report r = Template(1);
            r.body = {"&&MD_ERROR_LIST_FREQ_ERRORTYPE_TOCSV&&"};
            return r;
        }
        case Export::Category: {
            Report r = Template(2);
            r.body = {"&&MD_ERROR_LIST_FREQ_CATEGORY_TOCSV&&"};
            return r;
        }
        default: {
            Report r = Template(5);
            r.body = {"Total Input,&&MD_MCSTATS_TOTALINPUT&&",
                      "Total Output,&&MD_MCSTATS_TOTALOUTPUT&&",
                      "Total Qty Tested,&&MD_MCSTATS_TOTALTESTED&&",
                      "Total Run Time,&&MD_MCSTATS_OPERATINGTIME&&",
                      "Total Assist Down Time,&&MD_MCSTATS_DOWNTIMEASSIST&&",
                      "Total Assist Count,&&MD_MCSTATS_ASSISTCOUNT&&",
                      "Total Idle Time,&&MD_MCSTATS_DOWNTIMEIDLE&&",
                      "MTBA,&&MD_MCSTATS_MTBA&&"};
            return r;
        }
    }
}

void TfrmReportGenerate::btnGenerateClick(int report)
{
    if (report < 1 || report > kReports) return;
    const AnsiString caption = "Report Type #" + IntToStr(report);
    if (report == 1 && cbErrorType->Text().empty()) {
        Box("Error Type must not be empty!!", caption);
        return;
    }
    if (report == 2 && cbCategory->Text().empty()) {
        Box("Invalid Category!!", caption);
        return;
    }
    if (report == 4) txtColletNo->setText(IntToStr(StrToIntDef(Trim(txtColletNo->Text()), 0)));
    const size_t i = size_t(report - 1);
    if (!CheckDateRange(caption, RptDateFrom[i]->Date(), RptDateTo[i]->Date())) return;
    const auto [from, to] = Period(report);
    const bool chosenType = report == 1 || report >= 5;
    const std::uint8_t errorType =
        chosenType ? std::uint8_t(std::max(0, cbErrorType->ItemIndex())) : 3;
    CMachineData* md = CMachineData::Existing();
    if (md && report == 2) md->SetErrorCategoryFilter(cbCategory->Text());
    if (md && report == 4) md->SetErrorColletFilter(StrToIntDef(txtColletNo->Text(), 0));
    const std::vector<AnsiString> lines = Build(Template(report), errorType, from, to);
    memoResult->setText(Joined(lines, false));
    pageReport->setActivePage(tabReportResult);
}

void TfrmReportGenerate::RunExport(Export which)
{
    struct Kind {
        int page;
        const char* caption;
        const char* saveCaption;
    };
    const Kind kinds[] = {{1, "Error Type Report", "Error Type - Save Report As CSV"},
                          {2, "Error Category Report", "Error Category - Save Report As CSV"},
                          {5, "MC Statistics", "MC Statistics - Save Report As CSV"}};
    const Kind& k = kinds[int(which)];
    if (which == Export::ErrorType && cbErrorType->Text().empty()) {
        Box("Error Type must not be empty!!", k.caption, vcl::MB_ICONWARNING);
        return;
    }
    if (which == Export::Category && cbCategory->Text().empty()) {
        Box("Invalid Category!!", k.caption, vcl::MB_ICONWARNING);
        return;
    }
    const size_t i = size_t(k.page - 1);
    if (!CheckDateRange(k.caption, RptDateFrom[i]->Date(), RptDateTo[i]->Date())) return;
    if (which == Export::ErrorType) memoResult->Clear();
    const auto [from, to] = Period(k.page);
    const std::uint8_t errorType =
        which == Export::ErrorType ? std::uint8_t(std::max(0, cbErrorType->ItemIndex())) : 3;
    CMachineData* md = CMachineData::Existing();
    if (md && which == Export::Category) md->SetErrorCategoryFilter(cbCategory->Text());
    const std::vector<AnsiString> lines = Build(ExportTemplate(which), errorType, from, to);
    if (!SaveDialog->Execute()) {
        Box("No Save Path Selected ! File Saving Process will aborted !", k.saveCaption,
            vcl::MB_ICONWARNING);
        return;
    }
    if (WriteWhole(SaveDialog->FileName(), Joined(lines, true), k.saveCaption))
        Box("Report Saved As " + SaveDialog->FileName(), k.saveCaption, vcl::MB_ICONINFORMATION);
}

void TfrmReportGenerate::btnExportErrorTypeToCSVClick(vcl::TObject*)
{
    RunExport(Export::ErrorType);
}

void TfrmReportGenerate::btnExportErrorCategoryToCSVClick(vcl::TObject*)
{
    RunExport(Export::Category);
}

void TfrmReportGenerate::btnExportStatisticsToCSVClick(vcl::TObject*)
{
    RunExport(Export::Statistics);
}

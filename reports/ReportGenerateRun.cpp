// What the report window does alike in both programs: its activation, the date check, the four
// error reports' templates, filling a template, saving the result and closing.
#include "core/DateUtils.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/ReportGenerate.h"
#include "reports/ReportParser.h"

namespace {

const char* const kCrLf = "\r\n";

}  // namespace

AnsiString TfrmReportGenerate::Joined(const std::vector<AnsiString>& lines, bool crLfAfterEach)
{
    AnsiString s;
    for (size_t i = 0; i < lines.size(); ++i) {
        s += lines[i];
        if (crLfAfterEach || i + 1 < lines.size()) s += kCrLf;
    }
    return s;
}

void TfrmReportGenerate::Box(const AnsiString& text, const AnsiString& caption, int icon)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | icon);
}

std::vector<vcl::design::Row<TfrmReportGenerate>> TfrmReportGenerate::CommonDesignRows()
{
    using namespace vcl;
    using F = TfrmReportGenerate;
    return {
        VCL_ROW(btnClose).Caption("Close").Bounds(8, 8, 90, 27).OnClick(&F::btnCloseClick),
        VCL_ROW(btnSave).Caption("Save").Bounds(104, 8, 90, 27).OnClick(&F::btnSaveClick),
        VCL_ROW(pageReport).Bounds(8, 42, 776, 396),
        VCL_ROWS(tabReport, "tabReport#", 1, 6).In("pageReport"),
        VCL_ROW(tabReportResult).In("pageReport").Caption("Result"),
        VCL_ROW_OF(TLabel, "lblErrorType")
            .In("tabReport1")
            .Caption("Error Type")
            .Bounds(16, 20, 80, 16),
        VCL_ROW(cbErrorType).In("tabReport1").Bounds(100, 16, 200, 21).Init([](TComboBox& c) {
            c.setStyle(csDropDownList);
            c.Items()->AddStrings(std::vector<AnsiString>{"Info [0]", "Assist [1]", "Failure [2]",
                                                          "Info & Assist [3]"});
        }),
        VCL_ROW_OF(TLabel, "lblCategory")
            .In("tabReport2")
            .Caption("Category")
            .Bounds(16, 20, 80, 16),
        VCL_ROW(cbCategory).In("tabReport2").Bounds(100, 16, 200, 21).Init([](TComboBox& c) {
            c.setStyle(csDropDownList);
        }),
        VCL_ROW_OF(TLabel, "lblColletNo")
            .In("tabReport4")
            .Caption("Collet No")
            .Bounds(16, 20, 80, 16),
        VCL_ROW(txtColletNo).In("tabReport4").Caption("0").Bounds(100, 16, 100, 21),
    };
}

void TfrmReportGenerate::FormActivate(vcl::TObject*)
{
    memoResult->Clear();
    cbErrorType->setItemIndex(3);
    CMachineData* md = CMachineData::Existing();
    if (CMachineErrorLog* log = md ? md->GetErrorLog() : nullptr) {
        std::unique_ptr<TStringList> categories(log->GetErrorCategories());
        if (categories) {
            std::vector<AnsiString> items;
            for (int i = 0; i < categories->Count(); ++i) items.push_back(categories->Strings(i));
            cbCategory->Items()->Clear();
            cbCategory->Items()->AddStrings(items);
            cbCategory->setItemIndex(0);
        }
    }
    Word y, m, d;
    DecodeDate(Now(), y, m, d);
    for (int i = 0; i < 5; ++i) {
        RptDateFrom[size_t(i)]->setDate(EncodeDate(y, m, 1));
        RptDateTo[size_t(i)]->setDate(Date());
    }
}

void TfrmReportGenerate::btnCloseClick(vcl::TObject*) { Close(); }

bool TfrmReportGenerate::CheckDateRange(const AnsiString& caption, TDateTime fromDate,
                                        TDateTime toDate)
{
    if (velmarke::StartOfDay(fromDate) > velmarke::EndOfDay(toDate)) {
        Box("Invalid date range!!", caption);
        return false;
    }
    if (velmarke::EndOfDay(toDate) > velmarke::EndOfDay(Now())) {
        Box("Future date report not allowed!!", caption);
        return false;
    }
    return true;
}

TfrmReportGenerate::Report TfrmReportGenerate::ErrorTemplate(int report, TDateTime from,
                                                             TDateTime to) const
{
    const AnsiString dates = "Report Date: " + DateTimeToStr(from) + " TO " + DateTimeToStr(to);
    const AnsiString what[] = {"Error Frequency for " + cbErrorType->Text(),
                               "Error Frequency for Category [" + cbCategory->Text() + "]",
                               "Error Frequency for Collet Group",
                               "Error Frequency for Collet No. [" + txtColletNo->Text() + "]"};
    const char* const variable[] = {"&&MD_ERROR_LIST_FREQ_ERRORTYPE&&",
                                    "&&MD_ERROR_LIST_FREQ_CATEGORY&&", "&&MD_COLLET_LIST_FREQ&&",
                                    "&&MD_ERROR_LIST_FREQ_COLLET&&"};
    Report r;
    r.title = {"Report Type: " + what[report - 1] + kCrLf, dates + kCrLf, kCrLf};
    r.body = {variable[report - 1]};
    return r;
}

// The title lines carry what the user picked (a category, the combo texts) and are added as they
// stand after the parse: a category named "&&DB12.DBW0&&" must print as such, not read the PLC.
std::vector<AnsiString> TfrmReportGenerate::Build(const Report& report, std::uint8_t errorType,
                                                  TDateTime from, TDateTime to)
{
    CMachineData* md = CMachineData::Existing();
    if (!md) return {};
    if (!ReportParser) {
        ReportParser = std::make_unique<CReportParser>(md, static_cast<TStringList*>(nullptr));
        ReportParser->AddVariableProvider(md->GetErrorLog());
    }
    md->SetErrorReportFilter(errorType, from, to);
    TStringList in, out;
    for (const AnsiString& l : report.body) in.Add(l);
    ReportParser->ParseTemplate(&in, &out);
    std::vector<AnsiString> lines = report.title;
    for (int i = 0; i < out.Count(); ++i) lines.push_back(out.Strings(i));
    return lines;
}

void TfrmReportGenerate::btnSaveClick(vcl::TObject*)
{
    if (!SaveDialog->Execute()) return;
    std::vector<AnsiString> lines;
    for (int i = 0; i < memoResult->Lines()->Count(); ++i)
        lines.push_back(memoResult->Lines()->Strings(i));
    if (WriteWhole(SaveDialog->FileName(), Joined(lines, true), "Save Report"))
        Box("Report saved as " + SaveDialog->FileName(), "Save Report");
}

bool TfrmReportGenerate::WriteWhole(const AnsiString& path, const AnsiString& text,
                                    const AnsiString& caption)
{
    try {
        rtl::WriteFileAtomic(path, text);
        return true;
    } catch (const std::exception&) {
        Box("The report could not be written to " + path + " !", caption, vcl::MB_ICONWARNING);
        return false;
    }
}

// The end of a lot's reports from the report templates: each template's variables filled by the
// main window's report parser, the report written under "Report" and offered for printing.
#include "core/GlobalVariable.h"
#include "model/DeviceRecipe.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "ui/lot/StartLot.h"

#include <exception>

namespace {

void ErrorBox(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | vcl::MB_ICONERROR);
}

}  // namespace

void TfrmStartLot::WriteTemplateReports()
{
    if (!DirectoryExists("Report") && !ForceDirectories("Report"))
        ErrorBox("Fail to create REPORT directory!!", "Report Manager");
    if (!DirectoryExists("Template") && !ForceDirectories("Template"))
        ErrorBox("Fail to create TEMPLATE directory!!", "Report Manager");
    const AnsiString lot = Links.ReportLotNo ? Links.ReportLotNo()
                           : Links.Settings  ? Links.Settings->StartLotNo
                                             : AnsiString();
    for (int n = 1; n <= 3; ++n) {
        const AnsiString templ = "Template\\ReportTemplate" + IntToStr(n) + ".txt";
        if (!FileExists(templ)) continue;
        AnsiString file;
        try {
            // The lot number names the file: one that cannot is refused, never written elsewhere.
            file = "Report\\" + FormatDateTime("yyyymmddhhnn", rtl::CurrentClock().Now()) + "_RPT" +
                   IntToStr(n) + "_" + rtl::SafeFileName(lot) + ".txt";
            const std::vector<AnsiString> lines = recipe::RecipeLines(rtl::ReadWholeFile(templ));
            const std::vector<AnsiString> parsed =
                Links.ParseReportTemplate ? Links.ParseReportTemplate(lines) : lines;
            std::string body;
            for (const AnsiString& line : parsed) body += line + "\r\n";
            rtl::WriteFileAtomic(file, body);
        } catch (const std::exception& e) {
            // A report that cannot be made is told; the lot still ends.
            ErrorBox("Generic lot report " + IntToStr(n) + " not written: " + e.what(),
                     "Generic Report File Management");
            continue;
        }
        PrintTemplateReport(file);
    }
}

void TfrmStartLot::PrintTemplateReport(const AnsiString& file)
{
    if (!TRichEditGenericReport) {
        TRichEditGenericReport = new vcl::TRichEdit(this);
        TRichEditGenericReport->setPlainText(true);
        TRichEditGenericReport->setVisible(false);
        TRichEditGenericReport->Font()->setName("Arial");
    }
    if (!PrintDialog1) PrintDialog1 = new vcl::TPrintDialog(this);
    TRichEditGenericReport->Clear();
    try {
        TRichEditGenericReport->Lines()->LoadFromFile(file);
    } catch (const std::exception&) {
        ErrorBox("Unable to open Generic Report for this Lot!!", "Generic Report File Management");
    }
    if (PrintDialog1->Execute() && Links.PrintReport)
        Links.PrintReport(file, TRichEditGenericReport->Text(), PrintDialog1->PrinterName());
}

// The end of a lot's reports from the report templates (ui/lot/ReportTemplates.h): each
// template's variables filled by the main window's report parser, the report offered for printing.
#include "core/GlobalVariable.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "ui/lot/ReportTemplates.h"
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
    // The reports' lot total is the PLC link's last yield read: read it now, so it is the
    // lot's count as the soft PLC holds it at its end. A failed read keeps the last values.
    if (Links.Plc) {
        try {
            (void)Links.Plc->ReadYieldDataQuiet();
        } catch (const std::exception&) {
        }
    }
    // Named after the lot's end the close kept as it began: the close a kill cut short after
    // the reports were written writes them again over the same files, not beside them.
    const AnsiString ended = Links.Settings ? Links.Settings->TimeStampEndLot : AnsiString();
    endlot::WriteTemplateReports({Links.ReportLotNo ? Links.ReportLotNo()
                                  : Links.Settings  ? Links.Settings->StartLotNo
                                                    : AnsiString(),
                                  Links.ParseReportTemplate, ErrorBox,
                                  [this](const AnsiString& file) { PrintTemplateReport(file); },
                                  ended.size() >= 12 ? ended.substr(0, 12) : AnsiString()});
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

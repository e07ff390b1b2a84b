// The main window's report parser for the end-of-lot summary templates, and the template names
// it hands the machine data.
#include "core/GlobalVariable.h"
#include "plc/PCPLC.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/MachineData.h"
#include "reports/ReportParser.h"
#include "reports/ReportVariableLists.h"
#include "ui/main/MainForm.h"

void TfrmMainForm::BuildReportParser()
{
    if (CMachineData* md = CMachineData::Existing()) {
        md->SetLotReportTemplateFileName("Template\\LotReportTemplate.txt");
        md->SetDailyReportTemplateFileName("Template\\DailyReportTemplate.txt");
        md->SetDailyProductionReportTemplateFileName("Template\\DailyProductionReportTemplate.txt");
    }
    CReportVariableLists::Sources s;
    s.LotNo = [this] { return txtLotNo ? txtLotNo->Caption() : AnsiString(); };
    s.TimeStamp = [this] { return txtTimeStamp ? txtTimeStamp->Caption() : AnsiString(); };
    s.Product = [this] { return txtProduct ? txtProduct->Caption() : AnsiString(); };
    s.ShiftID = [this] { return GlobalVar ? GlobalVar->ShiftID : AnsiString(); };
    s.OperatorID = [this] { return GlobalVar ? GlobalVar->OperatorID : AnsiString(); };
    // A lot this run did not start may have no quantity stored: the report says so instead of
    // keeping the variable's name.
    s.LotInputQty = [this] {
        const AnsiString qty = GlobalVar ? GlobalVar->LotInputQuantity : AnsiString();
        return qty.empty() ? AnsiString("not recorded") : qty;
    };
    s.UPHPanel = [this] {
        vcl::TStatusPanel* p = barMainStatusBar ? barMainStatusBar->Panels()->Items(2) : nullptr;
        return p ? p->Text() : AnsiString();
    };
    s.TotalOutput = [this] { return PCPLC ? PCPLC->TotalCount : 0; };
    ReportVariables = std::make_unique<CReportVariableLists>(std::move(s));
    ReportParser =
        std::make_unique<CReportParser>(ReportVariables.get(), static_cast<TStringList*>(nullptr));
}

#include "links/vision/BinSummaryLogForm.h"

#include "core/GlobalVariable.h"
#include "platform/vcl/Design.h"
#include "station/Station.h"
#include "station/RecordList.h"

TBinSummaryLogForm::TBinSummaryLogForm(vcl::TComponent* owner, const char* formName,
                                       const char* caption, const char* listName)
    : vcl::TForm(owner)
{
    using namespace vcl;
    Build(
        *this,
        FormRow(formName).Caption(caption).FormStyle(fsMDIChild).Tag(5).Bounds(100, 100, 760, 420),
        {
            VCL_ROW(pnlTop).Caption("").Align(alTop).Bounds(0, 0, 752, 41),
            VCL_ROW(btnClose)
                .In("pnlTop")
                .Caption("Close")
                .Bounds(8, 8, 90, 25)
                .OnClick(&TBinSummaryLogForm::btnCloseClick),
            VCL_ROW(btnClear)
                .In("pnlTop")
                .Caption("Clear Data")
                .Bounds(104, 8, 90, 25)
                .OnClick(&TBinSummaryLogForm::btnClearClick),
            VCL_ROW(ctlTabKavronLogging).Align(alTop).Bounds(0, 41, 752, 4),
            design::MakeMemberRow<TRichEdit>(&TBinSummaryLogForm::List, listName)
                .Align(alClient)
                .Font("Arial", -12)
                .Bounds(0, 45, 752, 348)
                .Init(recordlist::SetUpList),
        });
}

void TBinSummaryLogForm::btnCloseClick(vcl::TObject*) { Close(); }

void TBinSummaryLogForm::btnClearClick(vcl::TObject*) { List->Lines()->Clear(); }

void TBinSummaryLogForm::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    Action = vcl::caMinimize;
}

void TBinSummaryLogForm::FormResize(vcl::TObject*)
{
    const TGlobalVariable* g = StationMain() ? StationMain()->GlobalVar.get() : nullptr;
    const bool entitled = g && g->PasswordOk && g->AccessLevel >= Tag();
    if (!entitled && WindowState() != vcl::wsMinimized) setWindowState(vcl::wsMinimized);
}

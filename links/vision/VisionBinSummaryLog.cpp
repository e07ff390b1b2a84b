#include "links/vision/VisionBinSummaryLog.h"

#include "core/GlobalVariable.h"
#include "platform/vcl/Design.h"
#include "ui/main/MainForm.h"
#include "ui/main/RecordList.h"

TfrmVisionBinSummaryLog* frmVisionBinSummaryLog = nullptr;

TfrmVisionBinSummaryLog::TfrmVisionBinSummaryLog(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmVisionBinSummaryLog")
              .Caption("Vision Bin Summary Log")
              .FormStyle(fsMDIChild)
              .Tag(5)
              .Bounds(100, 100, 760, 420),
          {
              VCL_ROW(pnlTop).Caption("").Align(alTop).Bounds(0, 0, 752, 41),
              VCL_ROW(btnClose)
                  .In("pnlTop")
                  .Caption("Close")
                  .Bounds(8, 8, 90, 25)
                  .OnClick(&TfrmVisionBinSummaryLog::btnCloseClick),
              VCL_ROW(btnClear)
                  .In("pnlTop")
                  .Caption("Clear Data")
                  .Bounds(104, 8, 90, 25)
                  .OnClick(&TfrmVisionBinSummaryLog::btnClearClick),
              VCL_ROW(ctlTabKavronLogging).Align(alTop).Bounds(0, 41, 752, 4),
              VCL_ROW(txtREVisionBinSummaryLog)
                  .Align(alClient)
                  .Font("Arial", -12)
                  .Bounds(0, 45, 752, 348)
                  .Init(recordlist::SetUpList),
          });
    FLogger = std::make_unique<CVisionBinDataLogger>(1, txtREVisionBinSummaryLog);
}

TfrmVisionBinSummaryLog::~TfrmVisionBinSummaryLog() = default;

void TfrmVisionBinSummaryLog::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmVisionBinSummaryLog::btnClearClick(vcl::TObject*)
{
    txtREVisionBinSummaryLog->Lines()->Clear();
}

void TfrmVisionBinSummaryLog::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    Action = vcl::caMinimize;
}

void TfrmVisionBinSummaryLog::FormResize(vcl::TObject*)
{
    const TGlobalVariable* g = frmMainForm ? frmMainForm->GlobalVar.get() : nullptr;
    const bool entitled = g && g->PasswordOk && g->AccessLevel >= Tag();
    if (!entitled && WindowState() != vcl::wsMinimized) setWindowState(vcl::wsMinimized);
}

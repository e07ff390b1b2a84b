#include "links/vision/TestBinSummaryLog.h"

#include "core/GlobalVariable.h"
#include "platform/vcl/Design.h"
#include "ui/main/MainForm.h"
#include "ui/main/RecordList.h"

TfrmTestBinSummaryLog* frmTestBinSummaryLog = nullptr;

TfrmTestBinSummaryLog::TfrmTestBinSummaryLog(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmTestBinSummaryLog")
              .Caption("Test Bin Summary Log")
              .FormStyle(fsMDIChild)
              .Tag(5)
              .Bounds(100, 100, 760, 420),
          {
              VCL_ROW(pnlTop).Caption("").Align(alTop).Bounds(0, 0, 752, 41),
              VCL_ROW(btnClose)
                  .In("pnlTop")
                  .Caption("Close")
                  .Bounds(8, 8, 90, 25)
                  .OnClick(&TfrmTestBinSummaryLog::btnCloseClick),
              VCL_ROW(btnClear)
                  .In("pnlTop")
                  .Caption("Clear Data")
                  .Bounds(104, 8, 90, 25)
                  .OnClick(&TfrmTestBinSummaryLog::btnClearClick),
              VCL_ROW(ctlTabKavronLogging).Align(alTop).Bounds(0, 41, 752, 4),
              VCL_ROW(txtRETestBinSummaryLog)
                  .Align(alClient)
                  .Font("Arial", -12)
                  .Bounds(0, 45, 752, 348)
                  .Init(recordlist::SetUpList),
          });
    for (short n = 1; n <= 6; ++n)
        FLoggers[std::size_t(n - 1)] =
            std::make_unique<CTestBinDataLogger>(n, txtRETestBinSummaryLog);
}

TfrmTestBinSummaryLog::~TfrmTestBinSummaryLog() = default;

void TfrmTestBinSummaryLog::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmTestBinSummaryLog::btnClearClick(vcl::TObject*)
{
    txtRETestBinSummaryLog->Lines()->Clear();
}

void TfrmTestBinSummaryLog::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    Action = vcl::caMinimize;
}

void TfrmTestBinSummaryLog::FormResize(vcl::TObject*)
{
    const TGlobalVariable* g = frmMainForm ? frmMainForm->GlobalVar.get() : nullptr;
    const bool entitled = g && g->PasswordOk && g->AccessLevel >= Tag();
    if (!entitled && WindowState() != vcl::wsMinimized) setWindowState(vcl::wsMinimized);
}

CTestBinDataLogger* TfrmTestBinSummaryLog::Logger(int testerNo) const
{
    return testerNo >= 1 && testerNo <= 6 ? FLoggers[std::size_t(testerNo - 1)].get() : nullptr;
}

#include "links/vision/TestBinSummaryLog.h"

TfrmTestBinSummaryLog* frmTestBinSummaryLog = nullptr;

TfrmTestBinSummaryLog::TfrmTestBinSummaryLog(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmTestBinSummaryLog");
    setCaption("Test Bin Summary Log");
}

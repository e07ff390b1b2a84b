#include "links/vision/TestBinSummaryLog.h"

#include "platform/vcl/Design.h"

TfrmTestBinSummaryLog* frmTestBinSummaryLog = nullptr;

TfrmTestBinSummaryLog::TfrmTestBinSummaryLog(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmTestBinSummaryLog").Caption("Test Bin Summary Log"));
}

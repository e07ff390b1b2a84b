#include "links/vision/VisionBinSummaryLog.h"

#include "platform/vcl/Design.h"

TfrmVisionBinSummaryLog* frmVisionBinSummaryLog = nullptr;

TfrmVisionBinSummaryLog::TfrmVisionBinSummaryLog(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmVisionBinSummaryLog").Caption("Vision Bin Summary Log"));
}

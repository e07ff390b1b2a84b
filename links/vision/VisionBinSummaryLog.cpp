#include "links/vision/VisionBinSummaryLog.h"

TfrmVisionBinSummaryLog* frmVisionBinSummaryLog = nullptr;

TfrmVisionBinSummaryLog::TfrmVisionBinSummaryLog(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmVisionBinSummaryLog");
    setCaption("Vision Bin Summary Log");
}

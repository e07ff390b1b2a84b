/*
 * Builds the window on the shared summary form, whose constructor runs first, then hands that
 * form's List to the logger it owns.
 */
#include "links/vision/VisionBinSummaryLog.h"

TfrmVisionBinSummaryLog* frmVisionBinSummaryLog = nullptr;

TfrmVisionBinSummaryLog::TfrmVisionBinSummaryLog(vcl::TComponent* owner)
    : TBinSummaryLogForm(owner, "frmVisionBinSummaryLog", "Vision Bin Summary Log",
                         "txtREVisionBinSummaryLog")
{
    FLogger = std::make_unique<CVisionBinDataLogger>(1, List);
}

TfrmVisionBinSummaryLog::~TfrmVisionBinSummaryLog() = default;

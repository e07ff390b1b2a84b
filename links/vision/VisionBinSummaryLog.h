#pragma once
#include "links/vision/BinDataLogger.h"
#include "links/vision/BinSummaryLogForm.h"

#include <memory>

// The vision-bin summary log window, owner of the vision station's data logger, which shows each
// unit line here (the newest on top, 51 lines). Created once at start-up and kept for the whole
// run.
class TfrmVisionBinSummaryLog : public TBinSummaryLogForm {
public:
    explicit TfrmVisionBinSummaryLog(vcl::TComponent* owner);
    ~TfrmVisionBinSummaryLog() override;

    vcl::TRichEdit* const& txtREVisionBinSummaryLog = List;

    CVisionBinDataLogger* Logger() const { return FLogger.get(); }

private:
    std::unique_ptr<CVisionBinDataLogger> FLogger;
};

extern TfrmVisionBinSummaryLog* frmVisionBinSummaryLog;

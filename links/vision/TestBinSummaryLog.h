#pragma once
#include "links/vision/BinDataLogger.h"
#include "links/vision/BinSummaryLogForm.h"

#include <array>
#include <memory>

// The test-bin summary log window, owner of the six test stations' data loggers, which show each
// unit line here (the newest on top, 51 lines). Created once at start-up and kept for the whole
// run.
class TfrmTestBinSummaryLog : public TBinSummaryLogForm {
public:
    explicit TfrmTestBinSummaryLog(vcl::TComponent* owner);
    ~TfrmTestBinSummaryLog() override;

    vcl::TRichEdit* const& txtRETestBinSummaryLog = List;

    // Tester numbers 1 to 6; nullptr for any other.
    CTestBinDataLogger* Logger(int testerNo) const;

private:
    std::array<std::unique_ptr<CTestBinDataLogger>, 6> FLoggers;
};

extern TfrmTestBinSummaryLog* frmTestBinSummaryLog;

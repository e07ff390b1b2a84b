#include "links/vision/TestBinSummaryLog.h"

TfrmTestBinSummaryLog* frmTestBinSummaryLog = nullptr;

TfrmTestBinSummaryLog::TfrmTestBinSummaryLog(vcl::TComponent* owner)
    : TBinSummaryLogForm(owner, "frmTestBinSummaryLog", "Test Bin Summary Log",
                         "txtRETestBinSummaryLog")
{
    for (short n = 1; n <= 6; ++n)
        FLoggers[std::size_t(n - 1)] = std::make_unique<CTestBinDataLogger>(n, List);
}

TfrmTestBinSummaryLog::~TfrmTestBinSummaryLog() = default;

CTestBinDataLogger* TfrmTestBinSummaryLog::Logger(int testerNo) const
{
    return testerNo >= 1 && testerNo <= 6 ? FLoggers[std::size_t(testerNo - 1)].get() : nullptr;
}

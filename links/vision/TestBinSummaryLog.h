#pragma once
#include "platform/vcl/Forms.h"

// The test-bin summary log window. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TfrmTestBinSummaryLog : public vcl::TForm {
public:
    explicit TfrmTestBinSummaryLog(vcl::TComponent* owner);
};

extern TfrmTestBinSummaryLog* frmTestBinSummaryLog;

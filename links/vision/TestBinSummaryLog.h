#pragma once
#include "platform/vcl/Forms.h"

// The test-bin summary log window. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmTestBinSummaryLog : public vcl::TForm {
public:
    explicit TfrmTestBinSummaryLog(vcl::TComponent* owner);
};

extern TfrmTestBinSummaryLog* frmTestBinSummaryLog;

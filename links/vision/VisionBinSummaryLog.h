#pragma once
#include "platform/vcl/Forms.h"

// The vision-bin summary log window. Created once at start-up and kept for the whole run; for now
// it holds only what the start needs of it: its name and caption.
class TfrmVisionBinSummaryLog : public vcl::TForm {
public:
    explicit TfrmVisionBinSummaryLog(vcl::TComponent* owner);
};

extern TfrmVisionBinSummaryLog* frmVisionBinSummaryLog;

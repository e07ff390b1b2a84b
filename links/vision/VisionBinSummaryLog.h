#pragma once
#include "platform/vcl/Forms.h"

// The vision-bin summary log window. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TfrmVisionBinSummaryLog : public vcl::TForm {
public:
    explicit TfrmVisionBinSummaryLog(vcl::TComponent* owner);
};

extern TfrmVisionBinSummaryLog* frmVisionBinSummaryLog;

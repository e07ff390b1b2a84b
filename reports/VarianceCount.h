#pragma once
#include "platform/vcl/Forms.h"

// The input/output count screen. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TTfrmVarianceCount : public vcl::TForm {
public:
    explicit TTfrmVarianceCount(vcl::TComponent* owner);
};

extern TTfrmVarianceCount* TfrmVarianceCount;

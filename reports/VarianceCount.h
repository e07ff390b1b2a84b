#pragma once
#include "platform/vcl/Forms.h"

// The input/output count screen. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TTfrmVarianceCount : public vcl::TForm {
public:
    explicit TTfrmVarianceCount(vcl::TComponent* owner);
};

extern TTfrmVarianceCount* TfrmVarianceCount;

#pragma once
#include "platform/vcl/Forms.h"

// The manual-mode window. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmManualMode : public vcl::TForm {
public:
    explicit TfrmManualMode(vcl::TComponent* owner);
};

extern TfrmManualMode* frmManualMode;

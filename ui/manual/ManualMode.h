#pragma once
#include "platform/vcl/Forms.h"

// The manual-mode window. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmManualMode : public vcl::TForm {
public:
    explicit TfrmManualMode(vcl::TComponent* owner);
};

extern TfrmManualMode* frmManualMode;

#pragma once
#include "platform/vcl/Forms.h"

// The system setup window. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmSystemSetupForm : public vcl::TForm {
public:
    explicit TfrmSystemSetupForm(vcl::TComponent* owner);
};

extern TfrmSystemSetupForm* frmSystemSetupForm;

#pragma once
#include "platform/vcl/Forms.h"

// The system setup window. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmSystemSetupForm : public vcl::TForm {
public:
    explicit TfrmSystemSetupForm(vcl::TComponent* owner);
};

extern TfrmSystemSetupForm* frmSystemSetupForm;

#pragma once
#include "platform/vcl/Forms.h"

// The module setup window. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmModuleSetupForm : public vcl::TForm {
public:
    explicit TfrmModuleSetupForm(vcl::TComponent* owner);
};

extern TfrmModuleSetupForm* frmModuleSetupForm;

#pragma once
#include "platform/vcl/Forms.h"

// The module setup window. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmModuleSetupForm : public vcl::TForm {
public:
    explicit TfrmModuleSetupForm(vcl::TComponent* owner);
};

extern TfrmModuleSetupForm* frmModuleSetupForm;

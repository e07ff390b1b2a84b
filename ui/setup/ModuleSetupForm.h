#pragma once
#include "platform/vcl/Forms.h"
#include "ui/setup/ModuleSetupPages.h"

#include <memory>

// The module setup window. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmModuleSetupForm : public vcl::TForm {
public:
    explicit TfrmModuleSetupForm(vcl::TComponent* owner);

    // The timers, tape abort, collet and bin slip pages (ModuleSetupPages.h).
    std::unique_ptr<modulesetup::TModuleSetupPages> ModulePages;
};

extern TfrmModuleSetupForm* frmModuleSetupForm;

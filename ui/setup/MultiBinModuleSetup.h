#pragma once
#include "platform/vcl/Forms.h"

// The multi-bin module setup. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmMultiBinModuleSetup : public vcl::TForm {
public:
    explicit TfrmMultiBinModuleSetup(vcl::TComponent* owner);
};

extern TfrmMultiBinModuleSetup* frmMultiBinModuleSetup;

#pragma once
#include "platform/vcl/Forms.h"

// The multi-bin module setup. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmMultiBinModuleSetup : public vcl::TForm {
public:
    explicit TfrmMultiBinModuleSetup(vcl::TComponent* owner);
};

extern TfrmMultiBinModuleSetup* frmMultiBinModuleSetup;

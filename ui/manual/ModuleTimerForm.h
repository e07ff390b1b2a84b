#pragma once
#include "platform/vcl/Forms.h"

// The module timer window. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmModuleTimer : public vcl::TForm {
public:
    explicit TfrmModuleTimer(vcl::TComponent* owner);
};

extern TfrmModuleTimer* frmModuleTimer;

#pragma once
#include "platform/vcl/Forms.h"

// The module timer window. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmModuleTimer : public vcl::TForm {
public:
    explicit TfrmModuleTimer(vcl::TComponent* owner);
};

extern TfrmModuleTimer* frmModuleTimer;

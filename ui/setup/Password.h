#pragma once
#include "platform/vcl/Forms.h"

// The login dialog. Created once at start-up and kept for the whole run. It is the form itself: its
// design name and caption, without controls or behaviour.
class TfrmPassword : public vcl::TForm {
public:
    explicit TfrmPassword(vcl::TComponent* owner);
};

extern TfrmPassword* frmPassword;

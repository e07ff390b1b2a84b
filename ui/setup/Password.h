#pragma once
#include "platform/vcl/Forms.h"

// The login dialog. Created once at start-up and kept for the whole run; for now it holds only what
// the start needs of it: its name and caption.
class TfrmPassword : public vcl::TForm {
public:
    explicit TfrmPassword(vcl::TComponent* owner);
};

extern TfrmPassword* frmPassword;

#pragma once
#include "platform/vcl/Forms.h"

// The system password editor. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmEditPassword : public vcl::TForm {
public:
    explicit TfrmEditPassword(vcl::TComponent* owner);
};

extern TfrmEditPassword* frmEditPassword;

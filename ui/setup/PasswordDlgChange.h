#pragma once
#include "platform/vcl/Forms.h"

// The password change dialog. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmPasswordDlgChange : public vcl::TForm {
public:
    explicit TfrmPasswordDlgChange(vcl::TComponent* owner);
};

extern TfrmPasswordDlgChange* frmPasswordDlgChange;

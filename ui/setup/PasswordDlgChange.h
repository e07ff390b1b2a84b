#pragma once
#include "platform/vcl/Forms.h"

// The password change dialog. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmPasswordDlgChange : public vcl::TForm {
public:
    explicit TfrmPasswordDlgChange(vcl::TComponent* owner);
};

extern TfrmPasswordDlgChange* frmPasswordDlgChange;

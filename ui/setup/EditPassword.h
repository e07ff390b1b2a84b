#pragma once
#include "platform/vcl/Forms.h"

// The system password editor. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmEditPassword : public vcl::TForm {
public:
    explicit TfrmEditPassword(vcl::TComponent* owner);
};

extern TfrmEditPassword* frmEditPassword;

#pragma once
#include "platform/vcl/Forms.h"

// The lot flows' message dialog. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TfrmMessageBox : public vcl::TForm {
public:
    explicit TfrmMessageBox(vcl::TComponent* owner);
};

extern TfrmMessageBox* frmMessageBox;

#pragma once
#include "platform/vcl/Forms.h"

// The lot flows' message dialog. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmMessageBox : public vcl::TForm {
public:
    explicit TfrmMessageBox(vcl::TComponent* owner);
};

extern TfrmMessageBox* frmMessageBox;

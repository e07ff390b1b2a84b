#pragma once
#include "platform/vcl/Forms.h"

// The About box. Created once at start-up and kept for the whole run; for now it holds only what
// the start needs of it: its name and caption.
class TfrmAboutBox : public vcl::TForm {
public:
    explicit TfrmAboutBox(vcl::TComponent* owner);
};

extern TfrmAboutBox* frmAboutBox;

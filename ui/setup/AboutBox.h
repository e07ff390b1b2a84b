#pragma once
#include "platform/vcl/Forms.h"

// The About box. Created once at start-up and kept for the whole run. It is the form itself: its
// design name and caption, without controls or behaviour.
class TfrmAboutBox : public vcl::TForm {
public:
    explicit TfrmAboutBox(vcl::TComponent* owner);
};

extern TfrmAboutBox* frmAboutBox;

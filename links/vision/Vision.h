#pragma once
#include "platform/vcl/Forms.h"

// The vision window, owner of the two vision links. Created once at start-up and kept for the whole
// run. It is the form itself: its design name and caption, without controls or behaviour.
class TfrmVision : public vcl::TForm {
public:
    explicit TfrmVision(vcl::TComponent* owner);
};

extern TfrmVision* frmVision;

#pragma once
#include "platform/vcl/Forms.h"

// The vision window, owner of the two vision links. Created once at start-up and kept for the whole
// run; for now it holds only what the start needs of it: its name and caption.
class TfrmVision : public vcl::TForm {
public:
    explicit TfrmVision(vcl::TComponent* owner);
};

extern TfrmVision* frmVision;

#pragma once
#include "platform/vcl/Forms.h"

// The reel information editor. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmReelSetup : public vcl::TForm {
public:
    explicit TfrmReelSetup(vcl::TComponent* owner);
};

extern TfrmReelSetup* frmReelSetup;

#pragma once
#include "platform/vcl/Forms.h"

// The reel information editor. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmReelSetup : public vcl::TForm {
public:
    explicit TfrmReelSetup(vcl::TComponent* owner);
};

extern TfrmReelSetup* frmReelSetup;

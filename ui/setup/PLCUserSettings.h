#pragma once
#include "platform/vcl/Forms.h"

// The soft PLC's user settings editor. Created once at start-up and kept for the whole run. It is
// the form itself: its design name and caption, without controls or behaviour.
class TfrmPLCUserSettings : public vcl::TForm {
public:
    explicit TfrmPLCUserSettings(vcl::TComponent* owner);
};

extern TfrmPLCUserSettings* frmPLCUserSettings;

#pragma once
#include "platform/vcl/Forms.h"

// The soft PLC's user settings editor. Created once at start-up and kept for the whole run; for now
// it holds only what the start needs of it: its name and caption.
class TfrmPLCUserSettings : public vcl::TForm {
public:
    explicit TfrmPLCUserSettings(vcl::TComponent* owner);
};

extern TfrmPLCUserSettings* frmPLCUserSettings;

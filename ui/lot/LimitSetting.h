#pragma once
#include "platform/vcl/Forms.h"

// The alert limit editor. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmLimitSetting : public vcl::TForm {
public:
    explicit TfrmLimitSetting(vcl::TComponent* owner);
};

extern TfrmLimitSetting* frmLimitSetting;

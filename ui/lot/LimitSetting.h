#pragma once
#include "platform/vcl/Forms.h"

// The alert limit editor. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmLimitSetting : public vcl::TForm {
public:
    explicit TfrmLimitSetting(vcl::TComponent* owner);
};

extern TfrmLimitSetting* frmLimitSetting;

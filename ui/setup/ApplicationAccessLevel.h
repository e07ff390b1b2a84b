#pragma once
#include "platform/vcl/Forms.h"

// The access-level setup dialog. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TfrmApplicationAccessLevel : public vcl::TForm {
public:
    explicit TfrmApplicationAccessLevel(vcl::TComponent* owner);
};

extern TfrmApplicationAccessLevel* frmApplicationAccessLevel;

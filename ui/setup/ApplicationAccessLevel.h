#pragma once
#include "platform/vcl/Forms.h"

// The access-level setup dialog. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmApplicationAccessLevel : public vcl::TForm {
public:
    explicit TfrmApplicationAccessLevel(vcl::TComponent* owner);
};

extern TfrmApplicationAccessLevel* frmApplicationAccessLevel;

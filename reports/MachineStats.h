#pragma once
#include "platform/vcl/Forms.h"

// The machine statistics window. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TfrmMachineStats : public vcl::TForm {
public:
    explicit TfrmMachineStats(vcl::TComponent* owner);
};

extern TfrmMachineStats* frmMachineStats;

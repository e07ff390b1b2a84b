#pragma once
#include "platform/vcl/Forms.h"

// The machine statistics window. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmMachineStats : public vcl::TForm {
public:
    explicit TfrmMachineStats(vcl::TComponent* owner);
};

extern TfrmMachineStats* frmMachineStats;

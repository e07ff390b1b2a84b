#pragma once
#include "platform/vcl/Forms.h"

// The machine data setup window. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmMachineDataSetup : public vcl::TForm {
public:
    explicit TfrmMachineDataSetup(vcl::TComponent* owner);
};

extern TfrmMachineDataSetup* frmMachineDataSetup;

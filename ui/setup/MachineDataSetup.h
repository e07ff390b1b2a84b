#pragma once
#include "platform/vcl/Forms.h"

// The machine data setup window. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TfrmMachineDataSetup : public vcl::TForm {
public:
    explicit TfrmMachineDataSetup(vcl::TComponent* owner);
};

extern TfrmMachineDataSetup* frmMachineDataSetup;

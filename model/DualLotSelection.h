#pragma once
#include "platform/vcl/Forms.h"

// The twin machine's lot-side selection dialog. Created once at start-up and kept for the whole
// run. It is the form itself: its design name and caption, without controls or behaviour.
class TfrmDualLotSelection : public vcl::TForm {
public:
    explicit TfrmDualLotSelection(vcl::TComponent* owner);
};

extern TfrmDualLotSelection* frmDualLotSelection;

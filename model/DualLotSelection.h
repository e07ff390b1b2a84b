#pragma once
#include "platform/vcl/Forms.h"

// The twin machine's lot-side selection dialog. Created once at start-up and kept for the whole
// run; for now it holds only what the start needs of it: its name and caption.
class TfrmDualLotSelection : public vcl::TForm {
public:
    explicit TfrmDualLotSelection(vcl::TComponent* owner);
};

extern TfrmDualLotSelection* frmDualLotSelection;

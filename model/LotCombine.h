#pragma once
#include "platform/vcl/Forms.h"

// The QM lot handling dialog. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmLotCombine : public vcl::TForm {
public:
    explicit TfrmLotCombine(vcl::TComponent* owner);
};

extern TfrmLotCombine* frmLotCombine;

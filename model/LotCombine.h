#pragma once
#include "platform/vcl/Forms.h"

// The QM lot handling dialog. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmLotCombine : public vcl::TForm {
public:
    explicit TfrmLotCombine(vcl::TComponent* owner);
};

extern TfrmLotCombine* frmLotCombine;

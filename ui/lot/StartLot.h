#pragma once
#include "platform/vcl/Forms.h"

// The lot start form. Created once at start-up and kept for the whole run. It is the form itself:
// its design name and caption, without controls or behaviour.
class TfrmStartLot : public vcl::TForm {
public:
    explicit TfrmStartLot(vcl::TComponent* owner);
};

extern TfrmStartLot* frmStartLot;

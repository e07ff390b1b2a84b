#pragma once
#include "platform/vcl/Forms.h"

// The lot start form. Created once at start-up and kept for the whole run; for now it holds only
// what the start needs of it: its name and caption.
class TfrmStartLot : public vcl::TForm {
public:
    explicit TfrmStartLot(vcl::TComponent* owner);
};

extern TfrmStartLot* frmStartLot;

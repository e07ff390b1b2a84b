#pragma once
#include "platform/vcl/Forms.h"

// The new-lot options form. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmCreateNewLot : public vcl::TForm {
public:
    explicit TfrmCreateNewLot(vcl::TComponent* owner);
};

extern TfrmCreateNewLot* frmCreateNewLot;

#pragma once
#include "platform/vcl/Forms.h"

// The new-lot options form. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmCreateNewLot : public vcl::TForm {
public:
    explicit TfrmCreateNewLot(vcl::TComponent* owner);
};

extern TfrmCreateNewLot* frmCreateNewLot;

#pragma once
#include "platform/vcl/Forms.h"

// The lot header dialog of a lot start. Created once at start-up and kept for the whole run; for
// now it holds only what the start needs of it: its name and caption.
class TfrmLotHeader : public vcl::TForm {
public:
    explicit TfrmLotHeader(vcl::TComponent* owner);
};

extern TfrmLotHeader* frmLotHeader;

#pragma once
#include "platform/vcl/Forms.h"

// The lot header dialog of a lot start. Created once at start-up and kept for the whole run. It is
// the form itself: its design name and caption, without controls or behaviour.
class TfrmLotHeader : public vcl::TForm {
public:
    explicit TfrmLotHeader(vcl::TComponent* owner);
};

extern TfrmLotHeader* frmLotHeader;

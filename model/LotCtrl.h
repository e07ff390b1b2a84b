#pragma once
#include "platform/vcl/Forms.h"

// The lot information control dialog. Created once at start-up and kept for the whole run; for now
// it holds only what the start needs of it: its name and caption.
class TfrmLotCtrl : public vcl::TForm {
public:
    explicit TfrmLotCtrl(vcl::TComponent* owner);
};

extern TfrmLotCtrl* frmLotCtrl;

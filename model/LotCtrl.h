#pragma once
#include "platform/vcl/Forms.h"

// The lot information control dialog. Created once at start-up and kept for the whole run. It is
// the form itself: its design name and caption, without controls or behaviour.
class TfrmLotCtrl : public vcl::TForm {
public:
    explicit TfrmLotCtrl(vcl::TComponent* owner);
};

extern TfrmLotCtrl* frmLotCtrl;

#pragma once
#include "platform/vcl/Forms.h"

// The PLC input/output monitor. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmPLCIOCtrl : public vcl::TForm {
public:
    explicit TfrmPLCIOCtrl(vcl::TComponent* owner);
};

extern TfrmPLCIOCtrl* frmPLCIOCtrl;

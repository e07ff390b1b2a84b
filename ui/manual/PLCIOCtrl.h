#pragma once
#include "platform/vcl/Forms.h"

// The PLC input/output monitor. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmPLCIOCtrl : public vcl::TForm {
public:
    explicit TfrmPLCIOCtrl(vcl::TComponent* owner);
};

extern TfrmPLCIOCtrl* frmPLCIOCtrl;

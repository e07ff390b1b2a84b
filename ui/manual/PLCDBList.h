#pragma once
#include "platform/vcl/Forms.h"

// The PLC data-block monitor. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmPLCDBList : public vcl::TForm {
public:
    explicit TfrmPLCDBList(vcl::TComponent* owner);
};

extern TfrmPLCDBList* frmPLCDBList;

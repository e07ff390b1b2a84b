#pragma once
#include "platform/vcl/Forms.h"

// The PLC data-block monitor. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmPLCDBList : public vcl::TForm {
public:
    explicit TfrmPLCDBList(vcl::TComponent* owner);
};

extern TfrmPLCDBList* frmPLCDBList;

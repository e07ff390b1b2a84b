#pragma once
#include "platform/vcl/Forms.h"

// The selection confirmation dialog. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TfrmConfirmSelection : public vcl::TForm {
public:
    explicit TfrmConfirmSelection(vcl::TComponent* owner);
};

extern TfrmConfirmSelection* frmConfirmSelection;

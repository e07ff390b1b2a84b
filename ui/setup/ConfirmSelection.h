#pragma once
#include "platform/vcl/Forms.h"

// The selection confirmation dialog. Created once at start-up and kept for the whole run; for now
// it holds only what the start needs of it: its name and caption.
class TfrmConfirmSelection : public vcl::TForm {
public:
    explicit TfrmConfirmSelection(vcl::TComponent* owner);
};

extern TfrmConfirmSelection* frmConfirmSelection;

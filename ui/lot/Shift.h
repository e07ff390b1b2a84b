#pragma once
#include "platform/vcl/Forms.h"

// The shift editor. Created once at start-up and kept for the whole run; for now it holds only what
// the start needs of it: its name and caption.
class TfrmShift : public vcl::TForm {
public:
    explicit TfrmShift(vcl::TComponent* owner);
};

extern TfrmShift* frmShift;

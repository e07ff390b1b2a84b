#pragma once
#include "platform/vcl/Forms.h"

// The shift editor. Created once at start-up and kept for the whole run. It is the form itself: its
// design name and caption, without controls or behaviour.
class TfrmShift : public vcl::TForm {
public:
    explicit TfrmShift(vcl::TComponent* owner);
};

extern TfrmShift* frmShift;

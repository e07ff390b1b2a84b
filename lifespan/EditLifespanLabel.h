#pragma once
#include "platform/vcl/Forms.h"

// The lifespan counter label dialog. Created once at start-up and kept for the whole run; for now
// it holds only what the start needs of it: its name and caption.
class TfrmEditLifespanLabel : public vcl::TForm {
public:
    explicit TfrmEditLifespanLabel(vcl::TComponent* owner);
};

extern TfrmEditLifespanLabel* frmEditLifespanLabel;

#pragma once
#include "platform/vcl/Forms.h"

// The lifespan counter label dialog. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TfrmEditLifespanLabel : public vcl::TForm {
public:
    explicit TfrmEditLifespanLabel(vcl::TComponent* owner);
};

extern TfrmEditLifespanLabel* frmEditLifespanLabel;

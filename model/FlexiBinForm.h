#pragma once
#include "platform/vcl/Forms.h"

// The flexible bin assignment window. Created once at start-up and kept for the whole run. It is
// the form itself: its design name and caption, without controls or behaviour.
class TfrmFlexiBin : public vcl::TForm {
public:
    explicit TfrmFlexiBin(vcl::TComponent* owner);
};

extern TfrmFlexiBin* frmFlexiBin;

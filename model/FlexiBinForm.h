#pragma once
#include "platform/vcl/Forms.h"

// The flexible bin assignment window. Created once at start-up and kept for the whole run; for now
// it holds only what the start needs of it: its name and caption.
class TfrmFlexiBin : public vcl::TForm {
public:
    explicit TfrmFlexiBin(vcl::TComponent* owner);
};

extern TfrmFlexiBin* frmFlexiBin;

#pragma once
#include "platform/vcl/Forms.h"

// The error window. Created once at start-up and kept for the whole run; for now it holds only what
// the start needs of it: its name and caption.
class TfrmErrorMsg : public vcl::TForm {
public:
    explicit TfrmErrorMsg(vcl::TComponent* owner);
};

extern TfrmErrorMsg* frmErrorMsg;

#pragma once
#include "platform/vcl/Forms.h"

// The error window. Created once at start-up and kept for the whole run. It is the form itself: its
// design name and caption, without controls or behaviour.
class TfrmErrorMsg : public vcl::TForm {
public:
    explicit TfrmErrorMsg(vcl::TComponent* owner);
};

extern TfrmErrorMsg* frmErrorMsg;

#pragma once
#include "platform/vcl/Forms.h"

// The error message editor. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmEditErrorMsg : public vcl::TForm {
public:
    explicit TfrmEditErrorMsg(vcl::TComponent* owner);
};

extern TfrmEditErrorMsg* frmEditErrorMsg;

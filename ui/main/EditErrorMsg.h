#pragma once
#include "platform/vcl/Forms.h"

// The error message editor. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmEditErrorMsg : public vcl::TForm {
public:
    explicit TfrmEditErrorMsg(vcl::TComponent* owner);
};

extern TfrmEditErrorMsg* frmEditErrorMsg;

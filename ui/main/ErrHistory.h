#pragma once
#include "platform/vcl/Forms.h"

// The error history window. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmErrHistory : public vcl::TForm {
public:
    explicit TfrmErrHistory(vcl::TComponent* owner);
};

extern TfrmErrHistory* frmErrHistory;

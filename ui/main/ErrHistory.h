#pragma once
#include "platform/vcl/Forms.h"

// The error history window. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmErrHistory : public vcl::TForm {
public:
    explicit TfrmErrHistory(vcl::TComponent* owner);
};

extern TfrmErrHistory* frmErrHistory;

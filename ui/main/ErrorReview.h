#pragma once
#include "platform/vcl/Forms.h"

// The error image review window. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TfrmErrorReview : public vcl::TForm {
public:
    explicit TfrmErrorReview(vcl::TComponent* owner);
};

extern TfrmErrorReview* frmErrorReview;

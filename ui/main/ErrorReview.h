#pragma once
#include "platform/vcl/Forms.h"

// The error image review window. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmErrorReview : public vcl::TForm {
public:
    explicit TfrmErrorReview(vcl::TComponent* owner);
};

extern TfrmErrorReview* frmErrorReview;

#pragma once
#include "platform/vcl/Forms.h"

// The QM host's alert window. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmQMAlert : public vcl::TForm {
public:
    explicit TfrmQMAlert(vcl::TComponent* owner);
};

extern TfrmQMAlert* frmQMAlert;

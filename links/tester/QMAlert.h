#pragma once
#include "platform/vcl/Forms.h"

// The QM host's alert window. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmQMAlert : public vcl::TForm {
public:
    explicit TfrmQMAlert(vcl::TComponent* owner);
};

extern TfrmQMAlert* frmQMAlert;

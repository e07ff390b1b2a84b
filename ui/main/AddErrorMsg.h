#pragma once
#include "platform/vcl/Forms.h"

// The dialog that adds an error message to the catalogue. Created once at start-up and kept for the
// whole run. It is the form itself: its design name and caption, without controls or behaviour.
class TTfrmAddErrorMsg : public vcl::TForm {
public:
    explicit TTfrmAddErrorMsg(vcl::TComponent* owner);
};

extern TTfrmAddErrorMsg* TfrmAddErrorMsg;

#pragma once
#include "platform/vcl/Forms.h"

// The dialog that adds an error message to the catalogue. Created once at start-up and kept for the
// whole run; for now it holds only what the start needs of it: its name and caption.
class TTfrmAddErrorMsg : public vcl::TForm {
public:
    explicit TTfrmAddErrorMsg(vcl::TComponent* owner);
};

extern TTfrmAddErrorMsg* TfrmAddErrorMsg;

#pragma once
#include "platform/vcl/Forms.h"

// The scanner window. Created once at start-up and kept for the whole run. It is the form itself:
// its design name and caption, without controls or behaviour.
class TfrmScanner : public vcl::TForm {
public:
    explicit TfrmScanner(vcl::TComponent* owner);
};

extern TfrmScanner* frmScanner;

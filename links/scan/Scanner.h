#pragma once
#include "platform/vcl/Forms.h"

// The scanner window. Created once at start-up and kept for the whole run; for now it holds only
// what the start needs of it: its name and caption.
class TfrmScanner : public vcl::TForm {
public:
    explicit TfrmScanner(vcl::TComponent* owner);
};

extern TfrmScanner* frmScanner;

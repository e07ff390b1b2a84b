#pragma once
#include "platform/vcl/Forms.h"

// The detape window. Created once at start-up and kept for the whole run; for now it holds only
// what the start needs of it: its name and caption.
class TfrmDetape : public vcl::TForm {
public:
    explicit TfrmDetape(vcl::TComponent* owner);
};

extern TfrmDetape* frmDetape;

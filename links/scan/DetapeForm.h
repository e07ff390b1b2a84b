#pragma once
#include "platform/vcl/Forms.h"

// The detape window. Created once at start-up and kept for the whole run. It is the form itself:
// its design name and caption, without controls or behaviour.
class TfrmDetape : public vcl::TForm {
public:
    explicit TfrmDetape(vcl::TComponent* owner);
};

extern TfrmDetape* frmDetape;

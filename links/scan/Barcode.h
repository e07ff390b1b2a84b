#pragma once
#include "platform/vcl/Forms.h"

// The tape reel setup dialog. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmBarcode : public vcl::TForm {
public:
    explicit TfrmBarcode(vcl::TComponent* owner);
};

extern TfrmBarcode* frmBarcode;

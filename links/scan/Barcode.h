#pragma once
#include "platform/vcl/Forms.h"

// The tape reel setup dialog. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmBarcode : public vcl::TForm {
public:
    explicit TfrmBarcode(vcl::TComponent* owner);
};

extern TfrmBarcode* frmBarcode;

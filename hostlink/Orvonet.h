#pragma once
#include "platform/vcl/Forms.h"

// The host file link's window. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmOrvonet : public vcl::TForm {
public:
    explicit TfrmOrvonet(vcl::TComponent* owner);
};

extern TfrmOrvonet* frmOrvonet;

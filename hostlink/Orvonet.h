#pragma once
#include "platform/vcl/Forms.h"

// The host file link's window. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmOrvonet : public vcl::TForm {
public:
    explicit TfrmOrvonet(vcl::TComponent* owner);
};

extern TfrmOrvonet* frmOrvonet;

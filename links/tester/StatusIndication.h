#pragma once
#include "platform/vcl/Forms.h"

// The status-indication dialog of the device links. Created once at start-up and kept for the whole
// run. It is the form itself: its design name and caption, without controls or behaviour.
class TfrmStatusIndication : public vcl::TForm {
public:
    explicit TfrmStatusIndication(vcl::TComponent* owner);
};

extern TfrmStatusIndication* frmStatusIndication;

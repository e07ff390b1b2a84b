#pragma once
#include "platform/vcl/Forms.h"

// The status-indication dialog of the device links. Created once at start-up and kept for the whole
// run; for now it holds only what the start needs of it: its name and caption.
class TfrmStatusIndication : public vcl::TForm {
public:
    explicit TfrmStatusIndication(vcl::TComponent* owner);
};

extern TfrmStatusIndication* frmStatusIndication;

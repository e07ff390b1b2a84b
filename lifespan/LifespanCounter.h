#pragma once
#include "platform/vcl/Forms.h"

// The lifespan counter window. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmLifespanCounter : public vcl::TForm {
public:
    explicit TfrmLifespanCounter(vcl::TComponent* owner);
};

extern TfrmLifespanCounter* frmLifespanCounter;

#pragma once
#include "platform/vcl/Forms.h"

// The lifespan counter window. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmLifespanCounter : public vcl::TForm {
public:
    explicit TfrmLifespanCounter(vcl::TComponent* owner);
};

extern TfrmLifespanCounter* frmLifespanCounter;

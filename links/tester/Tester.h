#pragma once
#include "platform/vcl/Forms.h"

// The tester window, owner of the bin and lot model and the tester links. Created once at start-up
// and kept for the whole run. It is the form itself: its design name and caption, without controls
// or behaviour.
class TfrmTester : public vcl::TForm {
public:
    explicit TfrmTester(vcl::TComponent* owner);
};

extern TfrmTester* frmTester;

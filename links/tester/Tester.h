#pragma once
#include "platform/vcl/Forms.h"

// The tester window, owner of the bin and lot model and the tester links. Created once at start-up
// and kept for the whole run; for now it holds only what the start needs of it: its name and
// caption.
class TfrmTester : public vcl::TForm {
public:
    explicit TfrmTester(vcl::TComponent* owner);
};

extern TfrmTester* frmTester;

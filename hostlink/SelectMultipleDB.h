#pragma once
#include "platform/vcl/Forms.h"

// The host file link's database-folder selection dialog. Created once at start-up and kept for the
// whole run. It is the form itself: its design name and caption, without controls or behaviour.
class TfrmSelectMultipleDB : public vcl::TForm {
public:
    explicit TfrmSelectMultipleDB(vcl::TComponent* owner);
};

extern TfrmSelectMultipleDB* frmSelectMultipleDB;

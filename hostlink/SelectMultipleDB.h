#pragma once
#include "platform/vcl/Forms.h"

// The host file link's database-folder selection dialog. Created once at start-up and kept for the
// whole run; for now it holds only what the start needs of it: its name and caption.
class TfrmSelectMultipleDB : public vcl::TForm {
public:
    explicit TfrmSelectMultipleDB(vcl::TComponent* owner);
};

extern TfrmSelectMultipleDB* frmSelectMultipleDB;

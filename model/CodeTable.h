#pragma once
#include "platform/vcl/Forms.h"

// The code table dialog. Created once at start-up and kept for the whole run; for now it holds only
// what the start needs of it: its name and caption.
class TfrmCodeTable : public vcl::TForm {
public:
    explicit TfrmCodeTable(vcl::TComponent* owner);
};

extern TfrmCodeTable* frmCodeTable;

#pragma once
#include "platform/vcl/Forms.h"

// The code table dialog. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmCodeTable : public vcl::TForm {
public:
    explicit TfrmCodeTable(vcl::TComponent* owner);
};

extern TfrmCodeTable* frmCodeTable;

#pragma once
#include "platform/vcl/Forms.h"

// The bin-slip reprint window. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmReprintBinSlipLabel : public vcl::TForm {
public:
    explicit TfrmReprintBinSlipLabel(vcl::TComponent* owner);
};

extern TfrmReprintBinSlipLabel* frmReprintBinSlipLabel;

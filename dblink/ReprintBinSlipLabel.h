#pragma once
#include "platform/vcl/Forms.h"

// The bin-slip reprint window. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmReprintBinSlipLabel : public vcl::TForm {
public:
    explicit TfrmReprintBinSlipLabel(vcl::TComponent* owner);
};

extern TfrmReprintBinSlipLabel* frmReprintBinSlipLabel;

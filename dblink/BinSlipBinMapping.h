#pragma once
#include "platform/vcl/Forms.h"

// The bin-slip bin mapping window. Created once at start-up and kept for the whole run; for now it
// holds only what the start needs of it: its name and caption.
class TfrmBinSlipBinMapping : public vcl::TForm {
public:
    explicit TfrmBinSlipBinMapping(vcl::TComponent* owner);
};

extern TfrmBinSlipBinMapping* frmBinSlipBinMapping;

#pragma once
#include "platform/vcl/Forms.h"

// The bin-slip bin mapping window. Created once at start-up and kept for the whole run. It is the
// form itself: its design name and caption, without controls or behaviour.
class TfrmBinSlipBinMapping : public vcl::TForm {
public:
    explicit TfrmBinSlipBinMapping(vcl::TComponent* owner);
};

extern TfrmBinSlipBinMapping* frmBinSlipBinMapping;

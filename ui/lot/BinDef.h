#pragma once
#include "platform/vcl/Forms.h"

// The bin definition editor. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmBinDef : public vcl::TForm {
public:
    explicit TfrmBinDef(vcl::TComponent* owner);
};

extern TfrmBinDef* frmBinDef;

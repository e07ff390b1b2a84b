#pragma once
#include "platform/vcl/Forms.h"

// The bin definition editor. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmBinDef : public vcl::TForm {
public:
    explicit TfrmBinDef(vcl::TComponent* owner);
};

extern TfrmBinDef* frmBinDef;

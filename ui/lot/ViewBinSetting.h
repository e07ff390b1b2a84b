#pragma once
#include "platform/vcl/Forms.h"

// The sub-chip type directory editor. Created once at start-up and kept for the whole run; for now
// it holds only what the start needs of it: its name and caption.
class TfrmViewBinSetting : public vcl::TForm {
public:
    explicit TfrmViewBinSetting(vcl::TComponent* owner);
};

extern TfrmViewBinSetting* frmViewBinSetting;

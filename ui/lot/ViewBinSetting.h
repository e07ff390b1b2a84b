#pragma once
#include "platform/vcl/Forms.h"

// The sub-chip type directory editor. Created once at start-up and kept for the whole run. It is
// the form itself: its design name and caption, without controls or behaviour.
class TfrmViewBinSetting : public vcl::TForm {
public:
    explicit TfrmViewBinSetting(vcl::TComponent* owner);
};

extern TfrmViewBinSetting* frmViewBinSetting;

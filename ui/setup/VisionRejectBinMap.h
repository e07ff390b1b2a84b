#pragma once
#include "platform/vcl/Forms.h"

// The vision-reject bin map. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmVisionRejectBinMap : public vcl::TForm {
public:
    explicit TfrmVisionRejectBinMap(vcl::TComponent* owner);
};

extern TfrmVisionRejectBinMap* frmVisionRejectBinMap;

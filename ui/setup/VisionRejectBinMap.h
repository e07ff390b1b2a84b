#pragma once
#include "platform/vcl/Forms.h"

// The vision-reject bin map. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmVisionRejectBinMap : public vcl::TForm {
public:
    explicit TfrmVisionRejectBinMap(vcl::TComponent* owner);
};

extern TfrmVisionRejectBinMap* frmVisionRejectBinMap;

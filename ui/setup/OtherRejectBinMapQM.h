#pragma once
#include "platform/vcl/Forms.h"

// The other-reject bin map. Created once at start-up and kept for the whole run; for now it holds
// only what the start needs of it: its name and caption.
class TfrmOtherRejectBinMapQM : public vcl::TForm {
public:
    explicit TfrmOtherRejectBinMapQM(vcl::TComponent* owner);
};

extern TfrmOtherRejectBinMapQM* frmOtherRejectBinMapQM;

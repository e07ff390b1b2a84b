#pragma once
#include "platform/vcl/Forms.h"

// The other-reject bin map. Created once at start-up and kept for the whole run. It is the form
// itself: its design name and caption, without controls or behaviour.
class TfrmOtherRejectBinMapQM : public vcl::TForm {
public:
    explicit TfrmOtherRejectBinMapQM(vcl::TComponent* owner);
};

extern TfrmOtherRejectBinMapQM* frmOtherRejectBinMapQM;

#pragma once
#include "model/ReassignBin.h"
#include "platform/vcl/Forms.h"

// The bin re-assignment window of drawer B. Created once at start-up and kept for the whole run. It
// is the form itself: its design name and caption, without controls or behaviour.
class TfrmReassignBinR61AB : public vcl::TForm, public TBinReassignment {
public:
    explicit TfrmReassignBinR61AB(vcl::TComponent* owner);
};

extern TfrmReassignBinR61AB* frmReassignBinR61AB;

#pragma once
#include "platform/vcl/Forms.h"

// The bin re-assignment window of drawer A (or the only sorter). Created once at start-up and kept
// for the whole run. It is the form itself: its design name and caption, without controls or
// behaviour.
class TfrmReassignBin : public vcl::TForm {
public:
    explicit TfrmReassignBin(vcl::TComponent* owner);
};

extern TfrmReassignBin* frmReassignBin;

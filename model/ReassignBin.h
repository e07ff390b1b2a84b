#pragma once
#include "platform/vcl/Forms.h"

// The bin re-assignment window of drawer A (or the only sorter). Created once at start-up and kept
// for the whole run; for now it holds only what the start needs of it: its name and caption.
class TfrmReassignBin : public vcl::TForm {
public:
    explicit TfrmReassignBin(vcl::TComponent* owner);
};

extern TfrmReassignBin* frmReassignBin;

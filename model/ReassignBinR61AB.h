#pragma once
#include "model/ReassignBin.h"

// Drawer B's re-assignment window on the dual-drawer machine types 1 and 2: its location bin is
// the drawer-B number 1 to 64, sort bin LocBin + 64.
class TfrmReassignBinR61AB : public TReassignBinDialog {
public:
    explicit TfrmReassignBinR61AB(vcl::TComponent* owner);
};

extern TfrmReassignBinR61AB* frmReassignBinR61AB;

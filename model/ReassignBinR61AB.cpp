/*
 * Supplies drawer number 1, the captions and the position; all behaviour comes from the shared
 * base dialog.
 */
#include "model/ReassignBinR61AB.h"

TfrmReassignBinR61AB* frmReassignBinR61AB = nullptr;

TfrmReassignBinR61AB::TfrmReassignBinR61AB(vcl::TComponent* owner)
    : TReassignBinDialog(owner, 1,
                         {"frmReassignBinR61AB", "Flexi Bin Reassignment Drawer B",
                          "Location Bin  @Drawer B", 175, 325})
{
}

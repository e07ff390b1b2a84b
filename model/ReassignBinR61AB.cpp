#include "model/ReassignBinR61AB.h"

TfrmReassignBinR61AB* frmReassignBinR61AB = nullptr;

TfrmReassignBinR61AB::TfrmReassignBinR61AB(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmReassignBinR61AB");
    setCaption("Flexi Bin Reassignment Drawer B");
}

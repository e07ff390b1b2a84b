#include "model/ReassignBinR61AB.h"

#include "platform/vcl/Design.h"

TfrmReassignBinR61AB* frmReassignBinR61AB = nullptr;

TfrmReassignBinR61AB::TfrmReassignBinR61AB(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this,
               vcl::FormRow("frmReassignBinR61AB").Caption("Flexi Bin Reassignment Drawer B"));
}

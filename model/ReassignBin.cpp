#include "model/ReassignBin.h"

#include "platform/vcl/Design.h"

TfrmReassignBin* frmReassignBin = nullptr;

TfrmReassignBin::TfrmReassignBin(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmReassignBin").Caption("Flexi Bin Reassignment"));
}

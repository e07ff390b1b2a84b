#include "model/ReassignBin.h"

TfrmReassignBin* frmReassignBin = nullptr;

TfrmReassignBin::TfrmReassignBin(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmReassignBin");
    setCaption("Flexi Bin Reassignment");
}

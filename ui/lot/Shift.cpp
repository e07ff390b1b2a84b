#include "ui/lot/Shift.h"

TfrmShift* frmShift = nullptr;

TfrmShift::TfrmShift(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmShift");
    setCaption("Shift Setup");
}

#include "ui/lot/Shift.h"

#include "platform/vcl/Design.h"

TfrmShift* frmShift = nullptr;

TfrmShift::TfrmShift(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmShift").Caption("Shift Setup"));
}

#include "ui/lot/StartLot.h"

#include "platform/vcl/Design.h"

TfrmStartLot* frmStartLot = nullptr;

TfrmStartLot::TfrmStartLot(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmStartLot").Caption("Start Lot"));
}

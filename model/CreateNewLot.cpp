#include "model/CreateNewLot.h"

#include "platform/vcl/Design.h"

TfrmCreateNewLot* frmCreateNewLot = nullptr;

TfrmCreateNewLot::TfrmCreateNewLot(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmCreateNewLot").Caption("Create New Lot Options"));
}

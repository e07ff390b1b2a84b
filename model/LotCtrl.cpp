#include "model/LotCtrl.h"

#include "platform/vcl/Design.h"

TfrmLotCtrl* frmLotCtrl = nullptr;

TfrmLotCtrl::TfrmLotCtrl(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmLotCtrl").Caption("Lot Information Control "));
}

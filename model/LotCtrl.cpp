#include "model/LotCtrl.h"

TfrmLotCtrl* frmLotCtrl = nullptr;

TfrmLotCtrl::TfrmLotCtrl(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmLotCtrl");
    setCaption("Lot Information Control ");
}

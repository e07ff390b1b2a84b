#include "model/CreateNewLot.h"

TfrmCreateNewLot* frmCreateNewLot = nullptr;

TfrmCreateNewLot::TfrmCreateNewLot(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmCreateNewLot");
    setCaption("Create New Lot Options");
}

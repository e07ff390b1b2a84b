#include "ui/lot/StartLot.h"

TfrmStartLot* frmStartLot = nullptr;

TfrmStartLot::TfrmStartLot(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmStartLot");
    setCaption("Start Lot");
}

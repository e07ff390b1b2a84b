#include "links/scan/LotHeader.h"

TfrmLotHeader* frmLotHeader = nullptr;

TfrmLotHeader::TfrmLotHeader(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmLotHeader");
    setCaption("Lot Start Header Info ");
}

#include "links/scan/Barcode.h"

TfrmBarcode* frmBarcode = nullptr;

TfrmBarcode::TfrmBarcode(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmBarcode");
    setCaption("Tape Reel Setup");
}

#include "links/scan/Barcode.h"

#include "platform/vcl/Design.h"

TfrmBarcode* frmBarcode = nullptr;

TfrmBarcode::TfrmBarcode(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmBarcode").Caption("Tape Reel Setup"));
}

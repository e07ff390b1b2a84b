#include "links/scan/DetapeForm.h"

TfrmDetape* frmDetape = nullptr;

TfrmDetape::TfrmDetape(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmDetape");
    setCaption("Detape");
}

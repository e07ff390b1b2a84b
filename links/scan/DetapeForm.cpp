#include "links/scan/DetapeForm.h"

#include "platform/vcl/Design.h"

TfrmDetape* frmDetape = nullptr;

TfrmDetape::TfrmDetape(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmDetape").Caption("Detape"));
}

#include "model/FlexiBinForm.h"

TfrmFlexiBin* frmFlexiBin = nullptr;

TfrmFlexiBin::TfrmFlexiBin(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmFlexiBin");
    setCaption("FlexiBin");
}

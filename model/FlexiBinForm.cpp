#include "model/FlexiBinForm.h"

#include "platform/vcl/Design.h"

TfrmFlexiBin* frmFlexiBin = nullptr;

TfrmFlexiBin::TfrmFlexiBin(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmFlexiBin").Caption("FlexiBin"));
}

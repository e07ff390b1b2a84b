#include "ui/setup/Password.h"

#include "platform/vcl/Design.h"

TfrmPassword* frmPassword = nullptr;

TfrmPassword::TfrmPassword(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmPassword").Caption("Password"));
}

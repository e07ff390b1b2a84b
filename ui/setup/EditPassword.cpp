#include "ui/setup/EditPassword.h"

#include "platform/vcl/Design.h"

TfrmEditPassword* frmEditPassword = nullptr;

TfrmEditPassword::TfrmEditPassword(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmEditPassword").Caption("Edit System Password"));
}

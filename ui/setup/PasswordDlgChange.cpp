#include "ui/setup/PasswordDlgChange.h"

#include "platform/vcl/Design.h"

TfrmPasswordDlgChange* frmPasswordDlgChange = nullptr;

TfrmPasswordDlgChange::TfrmPasswordDlgChange(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmPasswordDlgChange").Caption("Change Password"));
}

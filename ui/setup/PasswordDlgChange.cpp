#include "ui/setup/PasswordDlgChange.h"

TfrmPasswordDlgChange* frmPasswordDlgChange = nullptr;

TfrmPasswordDlgChange::TfrmPasswordDlgChange(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmPasswordDlgChange");
    setCaption("Change Password");
}

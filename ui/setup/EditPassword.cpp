#include "ui/setup/EditPassword.h"

TfrmEditPassword* frmEditPassword = nullptr;

TfrmEditPassword::TfrmEditPassword(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmEditPassword");
    setCaption("Edit System Password");
}

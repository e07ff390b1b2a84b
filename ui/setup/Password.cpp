#include "ui/setup/Password.h"

TfrmPassword* frmPassword = nullptr;

TfrmPassword::TfrmPassword(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmPassword");
    setCaption("Password");
}

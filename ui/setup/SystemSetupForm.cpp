#include "ui/setup/SystemSetupForm.h"

TfrmSystemSetupForm* frmSystemSetupForm = nullptr;

TfrmSystemSetupForm::TfrmSystemSetupForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmSystemSetupForm");
    setCaption("System Setup");
}

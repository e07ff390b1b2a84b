#include "ui/setup/ModuleSetupForm.h"

TfrmModuleSetupForm* frmModuleSetupForm = nullptr;

TfrmModuleSetupForm::TfrmModuleSetupForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmModuleSetupForm");
    setCaption("Module Setup");
}

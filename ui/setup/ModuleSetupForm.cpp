#include "ui/setup/ModuleSetupForm.h"

#include "platform/vcl/Design.h"

TfrmModuleSetupForm* frmModuleSetupForm = nullptr;

TfrmModuleSetupForm::TfrmModuleSetupForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmModuleSetupForm").Caption("Module Setup"));
    ModulePages = std::make_unique<modulesetup::TModuleSetupPages>(*this);
    OnShow = [this](vcl::TObject*) { ModulePages->FormShow(); };
    OnClose = [this](vcl::TObject*, vcl::TCloseAction&) { ModulePages->FormClose(); };
}

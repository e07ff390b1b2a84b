#include "ui/setup/MultiBinModuleSetup.h"

#include "platform/vcl/Design.h"

TfrmMultiBinModuleSetup* frmMultiBinModuleSetup = nullptr;

TfrmMultiBinModuleSetup::TfrmMultiBinModuleSetup(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmMultiBinModuleSetup").Caption("Multi Bin Module Setup"));
}

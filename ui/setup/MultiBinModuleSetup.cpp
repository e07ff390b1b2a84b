#include "ui/setup/MultiBinModuleSetup.h"

TfrmMultiBinModuleSetup* frmMultiBinModuleSetup = nullptr;

TfrmMultiBinModuleSetup::TfrmMultiBinModuleSetup(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmMultiBinModuleSetup");
    setCaption("Multi Bin Module Setup");
}

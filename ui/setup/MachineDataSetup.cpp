#include "ui/setup/MachineDataSetup.h"

TfrmMachineDataSetup* frmMachineDataSetup = nullptr;

TfrmMachineDataSetup::TfrmMachineDataSetup(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmMachineDataSetup");
    setCaption("Machine Setup");
}

#include "ui/setup/MachineDataSetup.h"

#include "platform/vcl/Design.h"

TfrmMachineDataSetup* frmMachineDataSetup = nullptr;

TfrmMachineDataSetup::TfrmMachineDataSetup(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmMachineDataSetup").Caption("Machine Setup"));
}

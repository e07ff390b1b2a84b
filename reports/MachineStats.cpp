#include "reports/MachineStats.h"

#include "platform/vcl/Design.h"

TfrmMachineStats* frmMachineStats = nullptr;

TfrmMachineStats::TfrmMachineStats(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmMachineStats").Caption("Machine Statistics"));
}

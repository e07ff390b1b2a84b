#include "reports/MachineStats.h"

TfrmMachineStats* frmMachineStats = nullptr;

TfrmMachineStats::TfrmMachineStats(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmMachineStats");
    setCaption("Machine Statistics");
}

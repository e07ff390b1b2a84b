#include "reports/VarianceCount.h"

#include "platform/registry/Registry.h"
#include "platform/vcl/Design.h"

TTfrmVarianceCount* TfrmVarianceCount = nullptr;

TTfrmVarianceCount::TTfrmVarianceCount(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("TfrmVarianceCount").Caption("Input and Output Count"));
    int machineType = 0;
    try {
        TRegistry reg(KEY_READ);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly("\\Software\\Velmarke\\Kavron\\") && reg.ValueExists("MachineType"))
            machineType = reg.ReadInteger("MachineType");
    } catch (const ERegistryException&) {
        // A machine type that cannot be read sizes the engine for the default machine.
    }
    VarianceCount = std::make_unique<CCFTVarianceCount>(machineType);
}

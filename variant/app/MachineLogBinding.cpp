#include "app/MachineLogBinding.h"

#include "app/MainForm.h"
#include "core/GlobalVariable.h"
#include "machinelog/MachineDatalogForm.h"
#include "machinelog/TrolleyExchangeForm.h"
#include "platform/registry/Registry.h"

namespace {

// "MachineType" of the program's own key (1 and 2 have a side A and a side B), written 0 when
// missing; read once, as the main window's settings loader reads it.
int LoadMachineType()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey("\\Software\\Velmarke\\Kavron", true)) return 0;
        if (!reg.ValueExists("MachineType")) reg.WriteInteger("MachineType", 0);
        return reg.ReadInteger("MachineType");
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

int ProgramMachineType()
{
    static const int type = LoadMachineType();
    return type;
}

void BindMachineLogs()
{
    TfrmMachineDatalog::Wiring().LoggedIn = [] {
        return frmMainForm && frmMainForm->GlobalVariable &&
               frmMainForm->GlobalVariable->PasswordOk;
    };
    TfrmTrolleyExchange::Wiring().MachineType = ProgramMachineType;
}

#include "hostlink/LotManager.h"

// Only the side objects' fields are read here: the host file link builds on the model, not the
// other way round, so nothing of it is linked into the model.
#include "hostlink/DualLotSelection.h"
#include "hostlink/HostFileLink.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Strings.h"

CLotManager::CLotManager(COrvoNet* sideA, COrvoNet* sideB, bool twinMachine)
    : TwinMachine(twinMachine), SideA(sideA), SideB(sideB), CurrentSide(sideA)
{
    LoadSettings();
}

CRegistryRecord CLotManager::Record()
{
    CRegistryRecord r(RegistryKey);
    r.Bool("Activated", Activated);
    return r;
}

bool CLotManager::LoadSettings() { return Record().Load(); }

bool CLotManager::SaveSettings() { return Record().Save(); }

void CLotManager::SetActivated(bool on)
{
    if (on == Activated) return;
    Activated = on;
    SaveSettings();
}

COrvoNet* CLotManager::SelectSide(const AnsiString& side)
{
    CurrentSide = SideFor(side);
    return CurrentSide;
}

bool CLotManager::IsSideARunAllowed() const { return SideA && SideA->AllowMachineToRun; }

bool CLotManager::IsSideBRunAllowed() const { return SideB && SideB->AllowMachineToRun; }

bool CLotManager::IsLotOpenOnASide() const
{
    const auto open = [](const COrvoNet* side) {
        return side && side->AllowMachineToRun && !Trim(side->LotID).empty();
    };
    return IsDualLotActive() && (open(SideA) || open(SideB));
}

void FreeLotSides(CLotManager*& manager, COrvoNet*& side1, COrvoNet*& side2)
{
    if (frmDualLotSelection && frmDualLotSelection->LotManager == manager)
        frmDualLotSelection->LotManager = nullptr;
    delete manager;
    manager = nullptr;
    delete side2;
    side2 = nullptr;
    delete side1;
    side1 = nullptr;
}

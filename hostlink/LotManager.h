#pragma once
#include "platform/rtl/Types.h"

class COrvoNet;
class CRegistryRecord;

// Dual lot: the twin machine (machine type 1) runs one lot on each input side, each side with its
// own host file-link object. Answers whether dual lot is on and keeps the side the present lot
// operation works on. Kept in HKEY_LOCAL_MACHINE RegistryKey itself. Exactly one exists, owned
// by the tester form; the side objects are the form's. GUI thread only; no box.
class CLotManager {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\DualLot";

    // Not activated, side A current; then loads the switch.
    CLotManager(COrvoNet* sideA, COrvoNet* sideB, bool twinMachine);
    CLotManager(const CLotManager&) = delete;
    CLotManager& operator=(const CLotManager&) = delete;

    bool LoadSettings();
    bool SaveSettings();
    // A changed value is stored and saved; an equal one writes nothing.
    void SetActivated(bool on);
    // A twin machine with dual lot switched on.
    bool IsDualLotActive() const { return TwinMachine && Activated; }
    // Side B only for exactly "B" while dual lot is active; side A for everything else.
    COrvoNet* SideFor(const AnsiString& side) const
    {
        return IsDualLotActive() && side == "B" ? SideB : SideA;
    }
    // That side made current.
    COrvoNet* SelectSide(const AnsiString& side);
    // A lot runs on that side.
    bool IsSideARunAllowed() const;
    bool IsSideBRunAllowed() const;
    // Dual lot on and a lot open on a side: the side runs its lot and holds its number. A side
    // the start-up let run with no lot holds no lot's test program for the other side to keep.
    bool IsLotOpenOnASide() const;

    bool Activated = false;
    const bool TwinMachine;
    COrvoNet* const SideA;
    COrvoNet* const SideB;
    // Read directly by the host file link.
    COrvoNet* CurrentSide;

private:
    CRegistryRecord Record();
};

// The tester window's end of its host-file-link objects: the selection dialog lets go of the
// manager, which goes first; then side 2 before side 1. Each pointer is left null.
void FreeLotSides(CLotManager*& manager, COrvoNet*& side1, COrvoNet*& side2);

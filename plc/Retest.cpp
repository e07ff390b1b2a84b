/*
 * Moves the three retest settings between the members and their registry group: loading also
 * creates absent entries from the members, so a successful first load leaves the group complete,
 * while saving overwrites all three.
 */
#include "plc/Retest.h"

#include "plc/RegistryValues.h"

bool CRetest::LoadFromRegistry()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        plcreg::ReadOrCreate(reg, "Activate", Activate);
        plcreg::ReadOrCreate(reg, "RetestQty", RetestQty);
        plcreg::ReadOrCreate(reg, "RetestWithMechanical", RetestWithMechanical);
    });
}

bool CRetest::SaveToRegistry()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        reg.WriteBool("Activate", Activate);
        reg.WriteInteger("RetestQty", RetestQty);
        reg.WriteBool("RetestWithMechanical", RetestWithMechanical);
    });
}

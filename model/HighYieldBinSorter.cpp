/*
 * Builds the cans, then loads the switch and the limit from a Settings key beside the cans' keys.
 */
#include "model/HighYieldBinSorter.h"

CHighYieldBinSorter::CHighYieldBinSorter(unsigned count)
{
    BuildBins(count);
    LoadSettings();
}

CRegistryRecord CHighYieldBinSorter::SettingsRecord()
{
    CRegistryRecord r(AnsiString(CHighYieldBin::RegistryKey) + "\\Settings");
    r.Bool("Activated", Activated).Integer("BinQtyLimit", BinQtyLimit);
    return r;
}

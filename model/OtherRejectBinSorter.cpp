#include "model/OtherRejectBinSorter.h"

COtherRejectBinSorter::COtherRejectBinSorter(unsigned binCount)
{
    LoadSettings();
    BuildBins(binCount);
}

CRegistryRecord COtherRejectBinSorter::SettingsRecord()
{
    CRegistryRecord r(AnsiString(COtherRejectBin::RegistryKey) + "\\Settings");
    r.Bool("Activated", Activated)
        .Integer("BinQtyLimit", BinQtyLimit)
        .Integer("VisionRejectBinRetestQtyLimit", VisionRejectBinRetestQtyLimit)
        .Integer("VisionRejectBinRetestPercentageLimit", VisionRejectBinRetestPercentageLimit)
        .Integer("PurgeBinRetestQtyLimit", PurgeBinRetestQtyLimit)
        .Integer("PurgeBinRetestPercentageLimit", PurgeBinRetestPercentageLimit)
        .Bool("ActivateBinScan", ActivateBinScan)
        .Bool("ActivateVisionRejectBinRetest", ActivateVisionRejectBinRetest)
        .Bool("ActivatePurgeBinRetest", ActivatePurgeBinRetest);
    return r;
}

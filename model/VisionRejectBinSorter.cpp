#include "model/VisionRejectBinSorter.h"

CVisionRejectBinSorter::CVisionRejectBinSorter(unsigned count)
{
    BuildBins(count);
    LoadSettings();
}

CRegistryRecord CVisionRejectBinSorter::SettingsRecord()
{
    CRegistryRecord r(AnsiString(CVisionRejectBin::RegistryKey) + "\\Settings");
    r.Bool("Activated", Activated)
        .Integer("BinQtyLimit", BinQtyLimit)
        .Integer("VisionRejectBinRetestQtyLimit", VisionRejectBinRetestQtyLimit)
        .Integer("VisionRejectBinRetestPercentageLimit", VisionRejectBinRetestPercentageLimit)
        .Bool("ActivateBinScan", ActivateBinScan)
        .Bool("ActivateVisionRejectBinRetest", ActivateVisionRejectBinRetest)
        .Bool("ActivatedVisionPusher", ActivatedVisionPusher);
    return r;
}

#include "model/HandlerBinSorter.h"

CHandlerBinSorter::CHandlerBinSorter(int count)
{
    BuildBins<unsigned>(count > 0 ? unsigned(count) : 0);
    LoadSettings();
}

CRegistryRecord CHandlerBinSorter::SettingsRecord()
{
    CRegistryRecord r(AnsiString(CHandlerBin::RegistryKey) + "\\Settings");
    r.Integer("BinQtyLimit", BinQtyLimit)
        .Integer("ReAssignedBinQty", ReAssignedBinQty)
        .Integer("BinRetestQtyLimit", BinRetestQtyLimit)
        .Integer("BinRetestPercentageLimit", BinRetestPercentageLimit)
        .Bool("Activated", Activated)
        .Bool("ActivateBinScan", ActivateBinScan)
        .Bool("ActivateRetest", ActivateRetest)
        .Bool("ActivateMultiResult", ActivateMultiResult);
    return r;
}

void CHandlerBinSorter::ClearAll()
{
    CBinSet::ClearAll();
    SetReAssignedBinQty(0);
}

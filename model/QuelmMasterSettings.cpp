// The QM master-host switches the registry keeps, and the setters whose saving differs between
// the two builds.
#include "model/QuelmMaster.h"

#include "platform/registry/RegistryRecord.h"

CRegistryRecord CQuelmMaster::Record()
{
    CRegistryRecord r(RegistryKey);
    r.Bool("Activated", Activated)
        .Bool("CombinedLot", CombinedLot)
        .Bool("PreRunEndHandlerClear", PreRunEndHandlerClear)
        .Bool("PreRunEndWtZNStartLot", PreRunEndWtZNStartLot)
        .Bool("PartialOrFullReelAbortFeature", PartialOrFullReelAbortFeature)
        .Bool("ActivateQMBinSummaryReport", ActivateQMBinSummaryReport);
    return r;
}

void CQuelmMaster::SetPartialOrFullReelAbortFeature(bool on)
{
    PartialOrFullReelAbortFeature = on;
    ReelAbortFeatureNow = on;
    SaveSettings();
}

void CQuelmMaster::SetActivateQMBinSummaryReport(bool on)
{
    if (on == ActivateQMBinSummaryReport) return;
    ActivateQMBinSummaryReport = on;
    SaveSettings();
}

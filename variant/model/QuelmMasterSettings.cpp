// The variant's QM master-host switches: three more than the primary build's, each saved only
// when it changes.
#include "model/QuelmMaster.h"

#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Changed.h"

// Binds the switches to registry values of the same names under one key. A new switch needs its
// row here as well as its setter, or its value would not outlast the program.
CRegistryRecord CQuelmMaster::Record()
{
    CRegistryRecord r(RegistryKey);
    r.Bool("Activated", Activated)
        .Bool("CombinedLot", CombinedLot)
        .Bool("PreRunEndHandlerClear", PreRunEndHandlerClear)
        .Bool("PreRunEndWtZNStartLot", PreRunEndWtZNStartLot)
        .Bool("PartialOrFullReelAbortFeature", PartialOrFullReelAbortFeature)
        .Bool("ActivateDunmirFormat", ActivateDunmirFormat)
        .Bool("PartialOrFullReelAbortFeatureWithUnitIDInTape",
              PartialOrFullReelAbortFeatureWithUnitIDInTape)
        .Bool("ForceNewTapeReelScan", ForceNewTapeReelScan)
        .Bool("ActivateQMBinSummaryReport", ActivateQMBinSummaryReport);
    return r;
}

void CQuelmMaster::SetPartialOrFullReelAbortFeature(bool on)
{
    // Stands outside StoreIfChanged, so it follows the argument even when the stored switch
    // already holds that value and no save is made.
    ReelAbortFeatureNow = on;
    rtl::StoreIfChanged(PartialOrFullReelAbortFeature, on, [this] { SaveSettings(); });
}

void CQuelmMaster::SetActivateQMBinSummaryReport(bool on)
{
    // The save is handed over as a callback and runs only on a change: setting true on a switch
    // that is already true writes nothing to the registry.
    rtl::StoreIfChanged(ActivateQMBinSummaryReport, on, [this] { SaveSettings(); });
}

void CQuelmMaster::SetActivateDunmirFormat(bool on)
{
    rtl::StoreIfChanged(ActivateDunmirFormat, on, [this] { SaveSettings(); });
}

void CQuelmMaster::SetPartialOrFullReelAbortFeatureWithUnitIDInTape(bool on)
{
    rtl::StoreIfChanged(PartialOrFullReelAbortFeatureWithUnitIDInTape, on,
                        [this] { SaveSettings(); });
}

void CQuelmMaster::SetForceNewTapeReelScan(bool on)
{
    rtl::StoreIfChanged(ForceNewTapeReelScan, on, [this] { SaveSettings(); });
}

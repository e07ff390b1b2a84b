// The variant's QM master-host switches: three more than the primary build's, each saved only
// when it changes.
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
        .Bool("ActivateDunmirFormat", ActivateDunmirFormat)
        .Bool("PartialOrFullReelAbortFeatureWithUnitIDInTape",
              PartialOrFullReelAbortFeatureWithUnitIDInTape)
        .Bool("ForceNewTapeReelScan", ForceNewTapeReelScan)
        .Bool("ActivateQMBinSummaryReport", ActivateQMBinSummaryReport);
    return r;
}

namespace {

// Stores and saves a changed switch; an equal one writes nothing.
template <class Save>
void Change(bool& field, bool on, Save save)
{
    if (field == on) return;
    field = on;
    save();
}

}  // namespace

void CQuelmMaster::SetPartialOrFullReelAbortFeature(bool on)
{
    ReelAbortFeatureNow = on;
    Change(PartialOrFullReelAbortFeature, on, [this] { SaveSettings(); });
}

void CQuelmMaster::SetActivateQMBinSummaryReport(bool on)
{
    Change(ActivateQMBinSummaryReport, on, [this] { SaveSettings(); });
}

void CQuelmMaster::SetActivateDunmirFormat(bool on)
{
    Change(ActivateDunmirFormat, on, [this] { SaveSettings(); });
}

void CQuelmMaster::SetPartialOrFullReelAbortFeatureWithUnitIDInTape(bool on)
{
    Change(PartialOrFullReelAbortFeatureWithUnitIDInTape, on, [this] { SaveSettings(); });
}

void CQuelmMaster::SetForceNewTapeReelScan(bool on)
{
    Change(ForceNewTapeReelScan, on, [this] { SaveSettings(); });
}

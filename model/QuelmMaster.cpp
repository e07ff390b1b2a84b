#include "model/QuelmMaster.h"

#include "model/QMHostLink.h"
#include "platform/registry/RegistryRecord.h"

CQuelmMaster::CQuelmMaster() { LoadSettings(); }

bool CQuelmMaster::LoadSettings()
{
    const bool ok = Record().Load();
    ReelAbortFeatureNow = PartialOrFullReelAbortFeature;
    return ok;
}

bool CQuelmMaster::SaveSettings() { return Record().Save(); }

void CQuelmMaster::SetLink(IQMHostLink* link) { Link = Activated ? link : nullptr; }

void CQuelmMaster::SetActivated(bool on)
{
    if (on == Activated) return;
    Link = nullptr;
    Activated = on;
    SaveSettings();
}

bool CQuelmMaster::SendLotCommand(bool combine, const std::function<void()>& out)
{
    commandAcknowledged_ = false;
    if (!Activated) return true;
    CombinedLot = combine;
    if (!Link || !Link->IsPortOpen()) return false;
    if (combine ? Link->CombineLot() : Link->EndLot(out)) commandAcknowledged_ = true;
    SaveSettings();
    return commandAcknowledged_;
}

bool CQuelmMaster::CombineLot() { return SendLotCommand(true, {}); }

bool CQuelmMaster::EndLot(const std::function<void()>& out) { return SendLotCommand(false, out); }

bool CQuelmMaster::TakeCommandAcknowledged()
{
    const bool acknowledged = commandAcknowledged_;
    commandAcknowledged_ = false;
    return acknowledged;
}

void CQuelmMaster::SetPreRunEndHandlerClear(bool on)
{
    PreRunEndHandlerClear = on;
    SaveSettings();
}

void CQuelmMaster::SetPreRunEndWtZNStartLot(bool on)
{
    PreRunEndWtZNStartLot = on;
    SaveSettings();
}

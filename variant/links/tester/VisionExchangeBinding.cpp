#include "links/tester/VisionExchangeBinding.h"

#include "visiontcp/VisionTCPIP.h"

#include <utility>

void BindVisionExchange(TExchangeLinks& l, std::function<TVisionTCPIP*()> link)
{
    auto get = [link = std::move(link)]() -> TVisionTCPIP* { return link ? link() : nullptr; };
    // The cameras are the link's stations in their order.
    l.VisionResultReceived = [get](int c) {
        TVisionTCPIP* v = get();
        return v && v->ResultReady(VisionStation(c));
    };
    l.VisionResultCode = [get](int c) {
        TVisionTCPIP* v = get();
        return v ? v->ResultBin(VisionStation(c)) : 99;
    };
    l.VisionStationIndexed = [get](int c) {
        if (TVisionTCPIP* v = get()) v->StationIndexed(VisionStation(c));
    };
    l.TakeVisionResult = [get](int c) {
        if (TVisionTCPIP* v = get()) v->TakeVisionResult(VisionStation(c));
    };
    l.GiveUpVisionResult = [get](int c) {
        if (TVisionTCPIP* v = get()) v->GiveUpVisionResult(VisionStation(c));
    };
    l.UnitID = [get](int side, int slot) {
        TVisionTCPIP* v = get();
        if (!v) return AnsiString();
        return side == 0 ? v->GetTopVisionAUnitID(slot) : v->GetTopVisionBUnitID(slot);
    };
    l.ShiftUnitIDHistory = [get] {
        if (TVisionTCPIP* v = get()) v->ShiftPositionRegisters();
    };
}

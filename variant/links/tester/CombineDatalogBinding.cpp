/*
 * Fills the QM combine members of the exchange links with small functions that look the link up at
 * each call, so a link that comes or goes later needs no new binding.
 */
#include "links/tester/CombineDatalogBinding.h"

#include "qmhost/QMCombineDatalogTCPIP.h"

#include <atomic>
#include <utility>

void BindCombineDatalog(TExchangeLinks& l, std::function<TQMCombineDatalogTCPIP*()> link)
{
    // Each hook keeps its own copy of this lookup, so the hooks go on working after the binding
    // call has returned.
    auto get = [link = std::move(link)]() -> TQMCombineDatalogTCPIP* {
        return link ? link() : nullptr;
    };
    l.QMCombineActive = [get] {
        TQMCombineDatalogTCPIP* c = get();
        return c && c->Activate;
    };
    // Channel 0 table drives, 1 turret.
    auto flag = [get](int ch, bool ack) -> std::atomic<bool>* {
        TQMCombineDatalogTCPIP* c = get();
        if (!c) return nullptr;
        // Without station-ID assignment both channels get the same pair, so clearing channel 0
        // also clears channel 1.
        if (!c->ActivateMainTurnerStationIDAssignment)
            return ack ? &c->AckReceived : &c->ReplyPending;
        if (ch == 0) return ack ? &c->TableAckReceived : &c->TableReplyPending;
        return ack ? &c->TurretAckReceived : &c->TurretReplyPending;
    };
    l.QMReplyPending = [flag](int ch) {
        std::atomic<bool>* f = flag(ch, false);
        return f && f->load();
    };
    l.QMAckReceived = [flag](int ch) {
        std::atomic<bool>* f = flag(ch, true);
        return f && f->load();
    };
    l.QMClearChannel = [flag](int ch) {
        // Both flags go down, the pending one first and the acknowledgement after it.
        for (bool ack : {false, true})
            if (std::atomic<bool>* f = flag(ch, ack)) *f = false;
    };
    // The SECS/GEM unit event of the same report is the SECS/GEM link's.
    l.StationReport = [get](int station) {
        if (TQMCombineDatalogTCPIP* c = get()) c->ReportStation(station);
    };
    l.QMChannelText = [get](int ch) {
        TQMCombineDatalogTCPIP* c = get();
        if (!c) return AnsiString();
        return ch == 0 ? c->GetLastTableDriveRecord() : c->GetLastTurretDriveRecord();
    };
}

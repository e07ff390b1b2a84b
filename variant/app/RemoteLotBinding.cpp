// The new lot for the SECS/GEM host, remote (PP-SELECT) and offline (TfrmSecsGEMCreateNewLot),
// over the QM host link.
//
// Bound: the QM host link's new-lot request with its reply wait ("HLNP;"), its Dunmir request,
// "DADUDO?", and the lot's outcome or error ("LNP;"); the dialog's link object (the log window's);
// the lot start form's new lots, remote and offline, the close of its product directory and
// whether a lot is still open; the QM host's own lot order "LNP;" (BindQmRemoteLot).
// The link's error window is bound in app/ErrorMsgBinding.cpp, the master host's
// ActivateDunmirFormat in app/SecsGemBinding.cpp and the main window's lot-active state in
// app/MainFormBinding.cpp.
#include "app/RemoteLotBinding.h"

#include "platform/rtl/Strings.h"
#include "qmhost/QMTCPIP.h"
#include "ui/lot/StartLot.h"
#include "secsgem/SecsGemCreateNewLot.h"
#include "secsgem/SecsGemForm.h"

#include <optional>

void BindRemoteLot(std::function<TQMTCPIP*()> qmLink,
                   std::function<bool(const AnsiString& source)> testerDadudo)
{
    TSecsGemLinks& l = TfrmSECSGEM::Wiring().Links;
    l.RequestNewLot = [qmLink](const AnsiString& parameters) {
        TQMTCPIP* qm = qmLink();
        return qm && qm->SendNewLotRequest(parameters);
    };
    l.OweNewLotResult = [qmLink](const AnsiString& lotId, const AnsiString& chipType,
                                 const AnsiString& operatorId, const AnsiString& productNo,
                                 const AnsiString& fifth) {
        if (TQMTCPIP* qm = qmLink())
            qm->OweLotNewProcess(lotId, chipType, operatorId, productNo, fifth);
    };
    l.ForgiveNewLotResult = [qmLink] {
        if (TQMTCPIP* qm = qmLink()) qm->ForgiveLotNewProcess();
    };
    l.SendNewLotResult = [qmLink] {
        TQMTCPIP* qm = qmLink();
        return qm && qm->SendOwedFrames();
    };
    l.SendNewLotError = [qmLink](const AnsiString& code, const AnsiString& text) {
        TQMTCPIP* qm = qmLink();
        return qm && qm->SendLotNewProcessError(code, text);
    };
    l.RequestDunmirInfo = [qmLink] {
        TQMTCPIP* qm = qmLink();
        return qm && qm->SendDunmirRequest();
    };
    // The tester window's own step where there is one, so the host file link's online window
    // tells who asked.
    l.IssueTcpDadudoCommand = [qmLink, testerDadudo](const AnsiString& source) {
        if (testerDadudo && testerDadudo(source)) return;
        if (TQMTCPIP* qm = qmLink()) qm->SendDadudoRequest();
    };
    // The lot start form's new lots for the SECS/GEM host; before the form is made: its refusal.
    l.SecsGemRemoteNewLot = [](const AnsiString& chipType, const AnsiString& lotId,
                               const AnsiString& productNo, const AnsiString& side) {
        return frmStartLot ? frmStartLot->RemoteSecsGemNewLot(chipType, lotId, side, productNo)
                           : TfrmStartLot::kRemoteLotFailed;
    };
    l.SecsGemOfflineNewLot = [](const AnsiString& chipType, const AnsiString& lotId,
                                const AnsiString& productNo, const AnsiString& side) {
        return frmStartLot ? frmStartLot->OfflineSecsGemNewLot(chipType, lotId, side, productNo)
                           : TfrmStartLot::kRemoteLotFailed;
    };
    l.NewLotRefusal = [] { return frmStartLot ? frmStartLot->HostLotRefusal : AnsiString(); };
    l.CloseMasterDataTables = [] {
        if (frmStartLot) frmStartLot->CloseProductDirectory();
    };
    l.LotOpen = [] { return frmStartLot && frmStartLot->HostLotOpen(); };
    TfrmSecsGEMCreateNewLot::LinkObject() = [] {
        return frmSECSGEM ? frmSECSGEM->Client() : nullptr;
    };
}

namespace {

// The QM host's order while the lot start makes its lot: what the SECS/GEM link's record takes
// of it, and the record before, put back should the lot not start.
struct StartingQmOrder {
    AnsiString lotId, operatorId, productNo;
    std::optional<TSecsGemLotRecord> before;
};
std::optional<StartingQmOrder>& QmOrderStarting()
{
    static std::optional<StartingQmOrder> order;
    return order;
}

TSecsGemTHDataClientTCPIP* SecsGemClient()
{
    const auto& link = TfrmSecsGEMCreateNewLot::LinkObject();
    return link ? link() : nullptr;
}

// The QM host's lot runs under its own ID: the SECS/GEM link's lot record, which its unit and
// reel events carry, names it too, and keeps nothing of the last SECS/GEM lot (its recipe, its
// quantity). The unit validation stays as the PLC has it.
void TakeQmLotIntoSecsGemRecord(const AnsiString& lotId, const AnsiString& operatorId,
                                const AnsiString& productNo)
{
    const auto& link = TfrmSecsGEMCreateNewLot::LinkObject();
    TSecsGemTHDataClientTCPIP* client = link ? link() : nullptr;
    if (!client) return;
    TSecsGemLotRecord record;
    record.LotID = lotId;
    record.OperatorID = operatorId;
    record.ProductNo = productNo;
    record.ActivatePPUpdate = client->LotRecord().ActivatePPUpdate;
    client->SetLotRecord(record);
}

}  // namespace

void BindQmRemoteLot(TQMLinks& l)
{
    // Its "LNP;" orders name no side.
    l.LotOpen = [] { return frmStartLot && frmStartLot->HostLotOpenOnSide(""); };
    l.RemoteNewLot = [](const AnsiString& chipType, const AnsiString& lotId, const AnsiString& side,
                        const AnsiString& employeeId, const AnsiString& productNo,
                        const AnsiString& grouping) {
        QmOrderStarting() = StartingQmOrder{Trim(lotId), employeeId, productNo, std::nullopt};
        int code = TfrmStartLot::kRemoteLotFailed;
        try {
            if (frmStartLot)
                code = frmStartLot->RemoteNewLot(chipType, lotId, side, employeeId, productNo,
                                                 grouping);
        } catch (...) {
            code = TfrmStartLot::kRemoteLotFailed;
        }
        const StartingQmOrder order = *QmOrderStarting();
        QmOrderStarting().reset();
        TSecsGemTHDataClientTCPIP* client = SecsGemClient();
        if (code == 0 && !order.before) {
            TakeQmLotIntoSecsGemRecord(order.lotId, employeeId, productNo);
        } else if (code != 0 && order.before && client) {
            client->SetLotRecord(*order.before);
        }
        return code;
    };
}

void BindHostLotAnnouncements(TStartLotFormLinks& l, std::function<TQMTCPIP*()> qmLink)
{
    l.OweHostLotStart = [qmLink](bool secsGem) {
        TSecsGemTHDataClientTCPIP* client = SecsGemClient();
        if (secsGem) {
            if (client) client->OweStartingLot();
            return;
        }
        if (TQMTCPIP* qm = qmLink ? qmLink() : nullptr) qm->OweOrderAnswer();
        std::optional<StartingQmOrder>& order = QmOrderStarting();
        if (!order || order->before) return;
        order->before = client ? client->LotRecord() : TSecsGemLotRecord{};
        TakeQmLotIntoSecsGemRecord(order->lotId, order->operatorId, order->productNo);
    };
}

// The new lot for the SECS/GEM host, remote (PP-SELECT) and offline (TfrmSecsGEMCreateNewLot),
// over the QM host link.
//
// Bound: the QM host link's new-lot request with its reply wait ("HLNP;"), its Dunmir request,
// "DADUDO?", and the lot's outcome or error ("LNP;"); the dialog's link object (the log window's).
//
// Still bound to nothing, because their owners do not exist in the variant program yet (each an
// empty hook; the link then answers the QM host with the lot start's refusal):
// - the lot start, remote and offline, and the close of its master-data tables: the start-lot
//   form, issue 67 (the link's error window is bound in app/ErrorMsgBinding.cpp);
// - the tester window's line beside "DADUDO?" and the master host's ActivateDunmirFormat (off
//   while unbound, so "DADUDO?" goes out): issue 65;
// - the main window's lot-active state: issue 69.
#include "app/RemoteLotBinding.h"

#include "qmhost/QMTCPIP.h"
#include "secsgem/SecsGemCreateNewLot.h"
#include "secsgem/SecsGemForm.h"

void BindRemoteLot(std::function<TQMTCPIP*()> qmLink)
{
    TSecsGemLinks& l = TfrmSECSGEM::Wiring().Links;
    l.RequestNewLot = [qmLink](const AnsiString& parameters) {
        TQMTCPIP* qm = qmLink();
        return qm && qm->SendNewLotRequest(parameters);
    };
    l.SendNewLotResult = [qmLink](const AnsiString& lotId, const AnsiString& chipType,
                                  const AnsiString& operatorId, const AnsiString& productNo,
                                  const AnsiString& fifth) {
        TQMTCPIP* qm = qmLink();
        return qm && qm->SendLotNewProcess(lotId, chipType, operatorId, productNo, fifth);
    };
    l.SendNewLotError = [qmLink](const AnsiString& code, const AnsiString& text) {
        TQMTCPIP* qm = qmLink();
        return qm && qm->SendLotNewProcessError(code, text);
    };
    l.RequestDunmirInfo = [qmLink] {
        TQMTCPIP* qm = qmLink();
        return qm && qm->SendDunmirRequest();
    };
    l.IssueTcpDadudoCommand = [qmLink](const AnsiString&) {
        if (TQMTCPIP* qm = qmLink()) qm->SendDadudoRequest();
    };
    TfrmSecsGEMCreateNewLot::LinkObject() = [] {
        return frmSECSGEM ? frmSECSGEM->Client() : nullptr;
    };
}

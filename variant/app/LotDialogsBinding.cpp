// The lot dialogs of the variant program bound to its parts, once every form exists.
//
// Their callers are still shells, so nothing shows them yet: the new-lot and QM lot dialogs
// are shown by the lot-start window's New Lot and end-lot flows (TfrmStartLot, issue 67), the QA
// dialog by the tester window's tape-sample path (TfrmTester, issue 65) through the worker
// thread, the bin-scan list by the main window's lot end (issue 69). Still bound to nothing,
// because their owners do not exist in the variant program yet (each an empty hook: a rule not
// applied, a question answered "no"):
// - new lot: the host file link's lot-ID rules (TfrmOrvonet, a shell: no rules checked), the dual
//   lot's running sides (TfrmTester's lot manager: never dual), the chip-type filter of the lot
//   start's table (TclsDMChip, a shell);
// - QM lot dialog: the module setup's machine capability (TfrmModuleSetupForm, a shell: Combine
//   Lot hidden), DB52 (no pulse),
//   the machine type and the dual-lot side, the tape stations' activation;
// - QA dialog: the PLC tape block (no DB51 bit cleared), the taped-quantity labels and Auto Run
//   (the main window, issue 69). The variant has no lifespan-counter window: its hold is always
//   released;
// - bin-scan list: the bin barcode object's pending bins (TfrmSystemSetupForm, issue 70).
#include "app/HostLinkBinding.h"
#include "hostlink/Orvonet.h"
#include "app/LotDialogsBinding.h"

#include "app/DetapeBinding.h"
#include "app/MainForm.h"
#include "app/QmHostBinding.h"
#include "app/TesterBinding.h"
#include "links/scan/QAResultForm.h"
#include "model/CreateNewLot.h"
#include "model/LotCombine.h"
#include "model/QuelmMaster.h"
#include "plc/PCPLC.h"
#include "qmhost/QMTCPIP.h"

void BindLotDialogs()
{
    TGlobalVariable* settings = frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr;
    TPCPLC* plc = frmMainForm ? frmMainForm->PCPLC.get() : nullptr;
    if (frmCreateNewLot) {
        frmCreateNewLot->Links.Settings = settings;
        // The lot-number rules as the host file link's window shows them.
        frmCreateNewLot->Links.HostLotIdRules = [] {
            return frmOrvonet ? frmOrvonet->LotIdRules() : THostLotIdRules();
        };
    }
    if (frmLotCombine) {
        TLotCombineLinks& l = frmLotCombine->Links;
        BindDetapeLotCombine(l);
        l.PLCLink = plc;
        // The QM host's acknowledgements, looked up at each tick: the link is made after the forms.
        l.TapeReelAcknowledged = [](int station) {
            const TQMTCPIP* qm = QmHostLink();
            return qm && qm->GetTapeAckReceived(station);
        };
        l.DetapeAcknowledged = [](int detaper) {
            const TQMTCPIP* qm = QmHostLink();
            return qm && qm->GetDetapeAckReceived(detaper);
        };
        // The master-host option as the module setup last stored it.
        l.PartialOrFullReelAbortFeature = [] {
            const CQuelmMaster* qm = ProgramQuelmMaster();
            return qm && qm->PartialOrFullReelAbortFeature;
        };
    }
    if (frmQAResultForm) {
        frmQAResultForm->Links.Plc = plc;
        frmQAResultForm->Links.Settings = settings;
    }
}

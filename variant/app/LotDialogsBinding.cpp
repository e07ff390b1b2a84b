// The lot dialogs of the variant program bound to its parts, once every form exists.
//
// The new-lot and QM lot dialogs are shown by the lot-start window's New Lot and end-lot flows,
// the QA dialog by the worker thread's tape-sample path, the bin-scan list by the main window's
// lot end. Bound elsewhere: the new-lot dialog's running dual-lot sides (app/HostLinkBinding.cpp)
// and its chip-type filter (app/StartLotBinding.cpp), the bin-scan list's pending bins
// (app/SystemSetupTcpBinding.cpp). Left unbound (bindings/Unbound.def): the QA dialog's lifespan
// limit, since the variant releases the machine's hold at its OK and Cancel whatever its lifespan
// counters stand at, and the bin-scan list's slip and debug flags, which it has no use for.
#include "app/HostLinkBinding.h"
#include "hostlink/Orvonet.h"
#include "app/LotDialogsBinding.h"

#include "app/DetapeBinding.h"
#include "app/MainForm.h"
#include "app/StartLotBinding.h"
#include "core/GlobalVariable.h"
#include "app/QmHostBinding.h"
#include "app/TesterBinding.h"
#include "links/scan/QAResultForm.h"
#include "model/CreateNewLot.h"
#include "model/LotCombine.h"
#include "model/QuelmMaster.h"
#include "plc/PCPLC.h"
#include "ui/setup/ModuleSetupForm.h"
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
        // The module setup's "Machine Capability" as its item index: 0 FT, 1 FC, 2 FTFC.
        l.MachineCapability = [] {
            return frmModuleSetupForm && frmModuleSetupForm->grpMachineMode
                       ? frmModuleSetupForm->grpMachineMode->ItemIndex()
                       : -1;
        };
        l.TapeStationActivated = [](int station) {
            const TGlobalVariable* g = frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr;
            if (!g || station < 1 || station > 6) return false;
            const bool on[6] = {g->ActivatedTS1, g->ActivatedTS2, g->ActivatedTS3,
                                g->ActivatedTS4, g->ActivatedTS5, g->ActivatedTS6};
            return on[station - 1];
        };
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
        frmQAResultForm->Links.Tape = ProgramTape();
        frmQAResultForm->Links.Settings = settings;
    }
}

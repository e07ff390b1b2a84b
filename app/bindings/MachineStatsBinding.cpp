/*
 * Fills the statistics window's callbacks, through which it reads lot, station and PLC values and
 * passes on errors. Each callback looks its form up when called, so a form that is absent then
 * gives false, zero, empty text or no action. One link runs the other way: the tester form's
 * hand-over peers are given a reel-end callback into the statistics window. That one is set only
 * if the tester form and its peers already exist when the binding runs.
 */
#include "app/bindings/MachineStatsBinding.h"

#include "core/GlobalVariable.h"
#include "hostlink/HostFileLink.h"
#include "links/tester/Tester.h"
#include "app/bindings/TesterHandOverPeers.h"
#include "model/LotManagement.h"
#include "plc/PLCUserSettings.h"
#include "platform/vcl/StdCtrls.h"
#include "reports/MachineStats.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"

namespace {

TGlobalVariable* Settings() { return frmMainForm ? frmMainForm->GlobalVar.get() : nullptr; }

const CLotManagement* Lots() { return frmTester ? frmTester->LotManagement : nullptr; }

// Guards the n - 1 indexing below: station 6 reads element 5, while 0 and 7 are refused.
bool Valid(int station) { return station >= 1 && station <= 6; }

}  // namespace

void BindMachineStatsPeers(TfrmMachineStats& window)
{
    // A reference, so the assignments land in the window's own links and not in a copy.
    TfrmMachineStats::Links& l = window.StatsLinks;
    l.ShowSPCIndicator = [](bool shown) {
        // The indicator label belongs to the main window's design; none there, nothing shown.
        if (!frmMainForm) return;
        if (auto* label = frmMainForm->find<vcl::TLabel>("lblSPCIndicator"))
            label->setVisible(shown);
    };
    l.PostErrorByNumber = [](short errorNo, bool stop) {
        if (frmErrorMsg) frmErrorMsg->PostErrorByNumber(errorNo, stop);
    };
    l.LotInputQuantity = [] {
        const TGlobalVariable* g = Settings();
        return g ? g->LotInputQuantity : AnsiString();
    };
    l.StationActivated = [](int n) {
        const TGlobalVariable* g = Settings();
        if (!g || !Valid(n)) return false;
        const bool on[] = {g->ActivatedTS1, g->ActivatedTS2, g->ActivatedTS3,
                           g->ActivatedTS4, g->ActivatedTS5, g->ActivatedTS6};
        return on[n - 1];
    };
    l.StationScanQty = [](int n) {
        const TGlobalVariable* g = Settings();
        if (!g || !Valid(n)) return AnsiString();
        // Holds pointers, so only the chosen station's text is copied.
        const AnsiString* qty[] = {&g->Tape1ScanQty, &g->Tape2ScanQty, &g->Tape3ScanQty,
                                   &g->Tape4ScanQty, &g->Tape5ScanQty, &g->Tape6ScanQty};
        return *qty[n - 1];
    };
    l.StationTapedQty = [](int n) {
        if (!frmMainForm || !Valid(n) || !frmMainForm->lblTapeQty[size_t(n - 1)])
            return AnsiString();
        return frmMainForm->lblTapeQty[size_t(n - 1)]->Caption();
    };
    // Zero also stands for missing PLC settings, so the caller cannot tell that from a word that
    // is zero.
    l.LabelWord1 = [] {
        return frmMainForm && frmMainForm->PLCUserSettings
                   ? frmMainForm->PLCUserSettings->GetLabelWord(1)
                   : 0;
    };
    l.LotManagementActive = [] { return Lots() && Lots()->ActivateLotManagement; };
    l.LotManagementAllowsRun = [] { return Lots() && Lots()->AllowMachineToRun; };
    l.TwinMachine = [] { return frmMainForm && frmMainForm->IsTwinMachine(); };
    // The tester form's hand-over peers are the ones BindProgramWiring has it make.
    if (auto* peers = frmTester
                          ? dynamic_cast<TTesterHandOverPeers*>(frmTester->HandOverPeers.get())
                          : nullptr)
        peers->TapeReelEnd = [](int tape) {
            // Goes through the global pointer, not the window parameter, because the callback
            // outlives this call.
            if (frmMachineStats) frmMachineStats->CheckPartialReelQuantity(std::uint16_t(tape));
        };
    l.Side1AllowsRun = [] {
        return frmTester && frmTester->OrvoNet1 && frmTester->OrvoNet1->AllowMachineToRun;
    };
}

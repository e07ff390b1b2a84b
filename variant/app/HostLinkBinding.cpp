// The host file link in the variant program: the tester form's two sides and lot manager, the
// "OrvoNet Module" window, its online log, and what the lot start, the end of a lot, the reel
// dialog, the module setup and the worker thread reach of them. Every hook asks for the side when
// it runs, so a side that is not made (no tester form) is a step skipped.
#include "app/HostLinkBinding.h"

#include "app/MachineLogBinding.h"
#include "app/MainForm.h"
#include "core/GlobalVariable.h"
#include "platform/vcl/Threads.h"
#include "plc/PCPLC.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "hostlink/DualLotSelection.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/LotManager.h"
#include "hostlink/Orvonet.h"
#include "hostlink/OrvonetOnline.h"
#include "links/tester/MC300B.h"
#include "links/tester/Tester.h"
#include "sequence/MainThreadHost.h"
#include "model/CreateNewLot.h"
#include "model/LotCombine.h"
#include "reports/MachineStats.h"
#include "ui/lot/Barcode.h"
#include "ui/lot/StartLot.h"
#include "ui/setup/ModuleSetupForm.h"

COrvoNet* HostSide(int side)
{
    if (!frmTester) return nullptr;
    return side == 1 ? frmTester->OrvoNet1 : side == 2 ? frmTester->OrvoNet2 : nullptr;
}

COrvoNet* HostLotSide()
{
    return frmTester && frmTester->LotManager ? frmTester->LotManager->CurrentSide : nullptr;
}

namespace {

CLotManager* LotManager() { return frmTester ? frmTester->LotManager : nullptr; }

// The serial tester a control file names for a side (1 to 4); none for 0 or another number.
TMC300B* SerialTester(int n)
{
    if (!frmTester) return nullptr;
    TMC300B* const links[] = {frmTester->Tester1, frmTester->Tester2, frmTester->Tester3,
                              frmTester->Tester4};
    return n >= 1 && n <= 4 ? links[n - 1] : nullptr;
}

void OnlineLine(const AnsiString& line)
{
    if (TfrmOrvonetOnline) TfrmOrvonetOnline->AddLogLine(line);
}

bool DualLotActive() { return LotManager() && LotManager()->IsDualLotActive(); }

// The side the dual-lot dialog holds: "A", "B", or empty without dual lot.
AnsiString DialogSide()
{
    return frmDualLotSelection ? frmDualLotSelection->SelectedSide : AnsiString();
}

// The current side has a lot open.
bool LotOpen()
{
    const COrvoNet* side = HostLotSide();
    return side && side->AllowMachineToRun;
}

bool Side1PrerunActive()
{
    const COrvoNet* side = HostSide(1);
    return side && side->LotPrerunActive;
}

AnsiString Side1LotBinSummary(const AnsiString& extra)
{
    const COrvoNet* side = HostSide(1);
    return side ? side->GetLotBinSummary(extra) : AnsiString();
}

// A lot flow of the host link's window on the current side: "" when it succeeded, else the
// side's refusal text.
AnsiString StartedOrRefusal(bool (TfrmOrvonet::*flow)())
{
    if (!frmOrvonet || (frmOrvonet->*flow)()) return AnsiString();
    const COrvoNet* side = HostLotSide();
    const AnsiString why = side ? side->LastFlowError : AnsiString();
    return why.empty() ? AnsiString("The host link did not start the lot.") : why;
}

void BindStartLotHostLink(TStartLotFormLinks& l)
{
    l.LotOpen = LotOpen;
    l.SideLotOpen = [](const AnsiString& side) {
        const CLotManager* m = LotManager();
        const COrvoNet* s = m ? m->SideFor(side) : nullptr;
        return s && s->AllowMachineToRun;
    };
    l.PrerunActive = [] {
        const COrvoNet* two = HostSide(2);
        return Side1PrerunActive() || (two && two->LotPrerunActive);
    };
    l.IsContinueReelAllowed = [] {
        COrvoNet* side = HostLotSide();
        return side && side->IsContinueReelAllowed();
    };
    l.SetSideTesters = [](int n, int first, int second) {
        if (COrvoNet* side = HostSide(n)) {
            side->SetTester1(SerialTester(first), first);
            side->SetTester2(SerialTester(second), second);
        }
    };
    l.DualLotActive = DualLotActive;
    l.DualLotSide = DialogSide;
    l.SelectDualLotSide = [](const AnsiString& side, bool pressDialog) {
        // One side for the dialog, the lot manager and so the lot's name and clears: the lot
        // manager's (B only for "B"). An order naming no side is side A's, as the manager makes
        // it current; the dialog pressed B for it and the lot was named and cleared as B's.
        const bool sideB = side == "B";
        if (pressDialog && frmDualLotSelection) {
            if (sideB)
                frmDualLotSelection->btnLotSelectBClick(frmDualLotSelection);
            else
                frmDualLotSelection->btnLotSelectAClick(frmDualLotSelection);
        }
        if (CLotManager* m = LotManager()) m->SelectSide(sideB ? "B" : "A");
    };
    // The window's operations, each with its online-log line.
    l.UploadAndCheckPrograms = [] {
        if (frmOrvonet) frmOrvonet->UploadAndCheckPrograms();
    };
    l.UploadAndCheckProgramsQuiet = [] {
        if (frmOrvonet) frmOrvonet->UploadAndCheckProgramsQuiet();
    };
    l.ContinueLotOnHostLink = [] {
        if (frmOrvonet) frmOrvonet->ContinueLot();
    };
    l.HostLinkLogLine = OnlineLine;
    l.Trace = [](const AnsiString& text) {
        if (const COrvoNet* side = HostSide(1)) side->Trace(text);
    };
    l.CheckForUpdates = [] {
        if (frmOrvonet) frmOrvonet->CheckForUpdates();
    };
    l.HostLinkStartNewLot = [] { return StartedOrRefusal(&TfrmOrvonet::StartNewLot); };
    l.HostLinkStartNewLotSameProgram = [] {
        return StartedOrRefusal(&TfrmOrvonet::StartNewLotSameProgram);
    };
    l.HostLinkReRegisterChipType = [] {
        return StartedOrRefusal(&TfrmOrvonet::ReRegisterChipType);
    };
    l.HostLinkHoldsLotId = [](const AnsiString& lotId) {
        const AnsiString id = UpperCase(Trim(lotId));
        for (int n = 1; n <= 2; ++n)
            if (const COrvoNet* side = HostSide(n)) {
                const AnsiString held = UpperCase(Trim(side->LotID));
                if (held == id || held == id + "_SIDEA" || held == id + "_SIDEB") return true;
            }
        return false;
    };
    // Side 1's lot bin summary: the bin summary box, the QM host's "PROTOCOL" with the vision
    // PC's part.
    l.LotBinSummary = [] { return Side1LotBinSummary(AnsiString()); };
    l.LotBinSummaryWithVision = Side1LotBinSummary;
    // The end of a lot.
    l.Side1PrerunActive = Side1PrerunActive;
    l.ResetSide1TesterCounters = [] {
        if (COrvoNet* side = HostSide(1)) side->ResetTesterCounters();
    };
    l.EndLotForMasterHost = [] { return frmOrvonet && frmOrvonet->EndLotForMasterHost(); };
    l.Side1MachineID = [] {
        const COrvoNet* side = HostSide(1);
        return side ? side->MachineID : AnsiString();
    };
    // The SECS/GEM lot's own end on side 1 instead of the side's regular lot end.
    l.HostEndLot = [](bool secsGem) {
        if (!frmOrvonet) return;
        if (secsGem)
            frmOrvonet->EndSecsGemLot();
        else
            frmOrvonet->EndLot();
    };
    l.UploadHostDataFiles = [] {
        if (frmOrvonet) frmOrvonet->btnUploadDataFilesClick(frmStartLot);
    };
    l.TellHostLotEndedOnce = [] {
        if (frmOrvonet) frmOrvonet->TellLotEndedOnce();
    };
}

void BindModuleSetupHostLink(TModuleSetupFormLinks& l)
{
    l.HostLinkActive = [] {
        const COrvoNet* one = HostSide(1);
        const COrvoNet* two = HostSide(2);
        return one && two && one->ActivateOrvoNet && two->ActivateOrvoNet;
    };
    l.HostLinkDebug = [] {
        const COrvoNet* side = HostSide(1);
        return side && side->ActivateDebugger;
    };
    l.SetHostLink = [](bool active, bool debug) {
        for (int n : {1, 2})
            if (COrvoNet* side = HostSide(n)) side->SetActivated(active);
        if (COrvoNet* side = HostSide(1)) side->SetDebugMode(debug);
    };
    l.DualLotActive = DualLotActive;
    l.SetDualLot = [](bool on) {
        if (CLotManager* m = LotManager()) m->SetActivated(on);
    };
    l.LotOpen = LotOpen;
}

}  // namespace

void BindHostLinkWindow()
{
    TfrmOrvonet::ProgramLinks = [] {
        TOrvonetLinks l;
        l.SetDiagnosticsMode = [](bool on) {
            if (frmTester) frmTester->DiagnosticsMode = on;
        };
        l.Side = HostSide;
        l.CurrentSide = HostLotSide;
        l.Tester = [](int n) -> IHostTesterCommands* { return SerialTester(n); };
        l.TwinMachine = [] { return ProgramMachineType() == 1; };
        l.EndLotOwed = [](const AnsiString& hostLot) {
            return frmMainForm && endlot::EndLotOwed(frmMainForm->GlobalVariable.get(), hostLot);
        };
        return l;
    };
    // While a lot flow waits for its testers the windows go on answering; a lot command reached
    // from there is refused by the host link.
    COrvoNet::KeepResponsive = [] {
        if (vcl::Application) vcl::Application->ProcessMessages();
    };
}

void BindHostLinkLotSteps()
{
    // The lot flows' settings object and PLC link are the main window's (the variant has no
    // station services holding them).
    if (frmOrvonet && frmMainForm) {
        frmOrvonet->Settings = frmMainForm->GlobalVariable.get();
        frmOrvonet->Plc = frmMainForm->PCPLC.get();
    }
    if (frmStartLot) BindStartLotHostLink(frmStartLot->Links);
    if (frmModuleSetupForm) BindModuleSetupHostLink(frmModuleSetupForm->Links);
    if (frmBarcode) frmBarcode->Links.OnlineLog = OnlineLine;
    if (frmCreateNewLot)
        frmCreateNewLot->Links.DualLotRunning = [] {
            const CLotManager* m = LotManager();
            return m && m->IsLotOpenOnASide();
        };
    if (frmLotCombine) {
        frmLotCombine->Links.DualLotActive = DualLotActive;
        frmLotCombine->Links.ChosenSide = DialogSide;
    }
    // The statistics' end-lot purge ages out with the host file link's own temporary copies.
    if (frmMachineStats)
        frmMachineStats->StatsLinks.PurgeDaysText = [] {
            return frmOrvonet && frmOrvonet->editAutoPurge ? frmOrvonet->editAutoPurge->Text()
                                                           : AnsiString();
        };
}

void BindHostLinkThread(TMainThreadHost& host)
{
    host.Side1AllowsRun = [] {
        const COrvoNet* side = HostSide(1);
        return side && side->AllowMachineToRun;
    };
    // Side 1's pre-run, named in the machine status.
    host.LotPrerunActive = Side1PrerunActive;
    host.Side2AllowsRun = [] {
        const COrvoNet* side = HostSide(2);
        return side && side->AllowMachineToRun;
    };
    // The host's restart waits for no lot and a standing machine: a lot ended while the machine
    // still ran restarts when it stands. Posted, so its box never holds the cycle.
    host.MachineStoppedAfterRun = [] {
        vcl::Queue([] {
            if (frmOrvonet) frmOrvonet->LotEnded();
        });
    };
}

void AddHostLinkOnlineLine(const AnsiString& line) { OnlineLine(line); }

int HostPurgeDays()
{
    const COrvoNet* side = HostSide(1);
    return side ? side->AutoPurgeAfterDays : 30;
}

void BindQmHostFileLink(TQMLinks& l)
{
    l.ProductDirectoryPath = [] {
        const COrvoNet* side = HostSide(1);
        return side ? side->ProductDirectoryPath : AnsiString();
    };
    l.AutoPurgeAfterDays = HostPurgeDays;
    l.BuildProtocolSummary = Side1LotBinSummary;
    l.LotPrerunActive = Side1PrerunActive;
    l.SetLotPrerunActive = [] {
        if (COrvoNet* side = HostSide(1)) side->SetLotPrerunActive();
    };
    l.ClearLotData = [] {
        if (COrvoNet* side = HostSide(1)) side->ClearLotData();
    };
    l.ResetTesterCounters = [] {
        if (COrvoNet* side = HostSide(1)) side->ResetTesterCounters();
    };
    // The host's pre-run end starts the host file link's lot, the bin counters cleared.
    l.StartHostFileLot = [] {
        if (frmOrvonet) frmOrvonet->StartNewLot();
    };
}

// What the machine cycle reaches besides itself, bound in one place: the main window's own PLC
// blocks, and the tester form's bin and lot model and tester links.
//
// Threads: the worker thread reads only the pointers and flags filled here. Every callback is
// called inside one of the calls the worker posts, so it runs on the GUI thread while the worker
// goes on (the switches too: the cycle asks for them all in one call and goes by the last
// answer). The model objects, the tester links' sends and the tester window's log are therefore
// touched only on the GUI thread, as they require.
//
// The callbacks look the tester form up at each call: a tester form that is gone (a failed start)
// answers "no" and does nothing, as an empty callback would.
//
// Still bound to nothing, because what it calls has no class yet: the bin display's high-yield
// refreshes.
#include "core/Base.h"
#include "core/GlobalVariable.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/Orvonet.h"
#include "links/tester/MC300B.h"
#include "links/tester/Tester.h"
#include "model/FlexiBin.h"
#include "model/LotManagement.h"
#include "model/QuelmMaster.h"
#include "model/TapeStation.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "plc/PLCUnitIDCounter.h"
#include "reports/VarianceCount.h"
#include "sequence/FlexiBinHost.h"
#include "sequence/MainThreadHost.h"
#include "ui/main/ErrorMsg.h"
#include "links/scan/DetapeForm.h"
#include "platform/rtl/Strings.h"
#include "links/scan/TapeStationScanners.h"
#include "ui/main/MainForm.h"
#include "app/bindings/ProgramWiring.h"
#include "ui/setup/QASampleSteps.h"
#include "ui/manual/PLCIOCtrl.h"
#include "platform/vcl/Threads.h"
#include "station/MotionHold.h"
#include "ui/lot/StartLot.h"

#include "reports/MachineData.h"
// Bin display: the cycle's yield and test-result refreshes.
#include "ui/bins/DisplayBinsQty.h"

namespace {

CFlexiBin* FlexiBin() { return frmTester ? frmTester->FlexiBin : nullptr; }
CLotManagement* LotManagement() { return frmTester ? frmTester->LotManagement : nullptr; }
CQuelmMaster* QuelmMaster() { return frmTester ? frmTester->QuelmMaster : nullptr; }

// The bin-full message goes to the QM host through Tester1 when it is an open QM-host link not
// kept for test results only, else through Tester2 when that is one; otherwise through the link
// the master-host options already hold. False when there is no link or the send failed, so the
// cycle tries again at the bin's next counter update.
bool SendBinFullReach(const AnsiString& data)
{
    TfrmTester* tester = frmTester;
    CQuelmMaster* master = QuelmMaster();
    if (!tester || !master) return false;
    // The tester form chooses the QM host's link, as it does for its reel reports.
    if (TMC300B* qm = tester->QMHostTester()) master->SetLink(qm);
    TMC300B* link = tester->MasterLinkTester();
    return link && link->SendBinFullReachCmd("FR", data);
}

// Tape station n of the tester form's twelve; none outside 1 to 12.
CTapeStation* TapeStation(int station)
{
    if (!frmTester || station < 1 || station > 12) return nullptr;
    return frmTester->TapeStations[station - 1];
}

void BindTesterModel(TMainThreadHost& host)
{
    if (!frmTester) return;
    host.BinSorter = frmTester->BinSorter;
    host.OtherRejectBinSorter = frmTester->OtherRejectBinSorter;
    host.VisionRejectBinSorter = frmTester->VisionRejectBinSorter;
    host.HandlerBinSorter = frmTester->HandlerBinSorter;
    host.LotInfo = frmTester->LotInfo;

    // The pre-run watcher's lot gate.
    host.LotManagementActive = [] {
        const CLotManagement* lots = LotManagement();
        return lots && lots->ActivateLotManagement;
    };
    host.LotManagementAllowsRun = [] {
        const CLotManagement* lots = LotManagement();
        return lots && lots->AllowMachineToRun;
    };
    host.Side1AllowsRun = [] {
        return frmTester && frmTester->OrvoNet1 && frmTester->OrvoNet1->AllowMachineToRun;
    };
    host.Side2AllowsRun = [] {
        return frmTester && frmTester->OrvoNet2 && frmTester->OrvoNet2->AllowMachineToRun;
    };
    // Host file-link side 1's tester-driven pre-run, named in the machine status.
    host.LotPrerunActive = [] {
        return frmTester && frmTester->OrvoNet1 && frmTester->OrvoNet1->LotPrerunActive;
    };
    // The deferred "PE" answer of the QM reference sequence goes out on the link that took it.
    host.AckLotFunction = [](const AnsiString& command, const AnsiString& data) {
        return frmTester && frmTester->AckDeferredLotFunction(command, data);
    };
    // The watcher's end of lot is posted to the GUI thread, not waited for: the end lot's boxes
    // and pauses hold the GUI, and the cycle must run on meanwhile (the end lot refuses a second
    // request while it runs). The watcher asks once: inside another step's wait (a bag's label)
    // the end is owed until that step is done, not refused with a box nobody answers for it.
    host.RunEndLotModule = [] {
        vcl::Queue([] {
            station::RunOrOwe("end lot", [] {
                if (frmStartLot) frmStartLot->RunEndLotModule(true);
            });
        });
    };
    // The host's restart waits for no lot and a standing machine: a lot ended while the machine
    // still ran (clearing its track) restarts when it stands; a stop within a lot only tells the
    // online log. Posted, so its box never holds the cycle.
    host.MachineStoppedAfterRun = [] {
        vcl::Queue([] {
            if (frmOrvonet) frmOrvonet->LotEnded();
        });
    };
    host.EndLotButton = [] {
        vcl::Queue([] {
            station::RunOrOwe("end lot", [] {
                if (frmStartLot) frmStartLot->btnEndLotClick(nullptr);
            });
        });
    };

    // The bin-full threshold alarm.
    host.SmartBinActivated = [] {
        const CFlexiBin* f = FlexiBin();
        return f && f->SmartBinActivated;
    };
    BindFlexiBinHost(host, FlexiBin);
    host.SendBinFullReach = SendBinFullReach;
    host.AddTesterLogLine = [](const AnsiString& source, const AnsiString& line) {
        if (frmTester) frmTester->AddLogLine(source, line);
    };

    // Tape stations: the counter rule on the station, which answers its total. A station the
    // form does not hold takes the value as its total, as an empty callback does.
    host.TapeStationCounter = [](int station, uint32_t value) {
        CTapeStation* s = TapeStation(station);
        if (!s) return int(value);
        s->SetCounterCurrent(value);
        return int(s->GetTotal());
    };
    host.PartialOrFullReelAbortFeature = [] {
        const CQuelmMaster* master = QuelmMaster();
        return master && master->PartialOrFullReelAbortFeature;
    };
}

}  // namespace

TMainThreadHost ProgramMainThreadHost(TfrmMainForm& main)
{
    TMainThreadHost host;
    host.PCPLC = main.PCPLC.get();
    host.GlobalVar = main.GlobalVar.get();
    host.PLCHYBDB = main.PLCHYBDB.get();
    host.PLCReadDB53 = main.PLCReadDB53.get();
    host.PLCUserSettings = main.PLCUserSettings.get();
    if (frmPLCIOCtrl) host.ResetButton = frmPLCIOCtrl->FResetButton;
    // The main window's own actions. The pre-run watcher's start of lot (a type-1 machine) is the
    // Start Lot menu, posted as the end lot is: the window it shows holds the GUI thread. The QM
    // pre-run end's stepper reference is the button's, box and all, inside the cycle's posted
    // call, so the sequence's next step is handed only once the operator has answered.
    host.StartLot = [] {
        vcl::Queue([] {
            if (frmMainForm) frmMainForm->mnuStartLotClick(nullptr);
        });
    };
    host.StepperReference = [m = &main] { m->btnStepperRefClick(nullptr); };
    host.MachineType = [m = &main] { return m->MachineType.load(); };
    host.DebugMode = [m = &main] { return m->Base && m->Base->DebugMode_OnOff; };
    if (TfrmVarianceCount) host.VarianceCount = TfrmVarianceCount->VarianceCount.get();
    host.SetTapeFlag = [m = &main](int byte, uint8_t mask, bool on) {
        if (!m->PLCTape) return;
        if (on)
            m->PLCTape->SetTapeFlag(byte, mask);
        else
            m->PLCTape->ClearTapeFlag(byte, mask);
    };
    host.TapeAbortQASampleAutoCut = [m = &main] {
        return m->PLCTape && m->PLCTape->TapeAbortQASampleAutoCut;
    };
    // Detaper 1's switch is the machine's; the worker's detaped counts go to the detapers.
    host.DetapeActivated = [] { return frmDetape && frmDetape->objDetape[0]->DetapeActivated; };
    host.DetapeCounter = [](int detaper, uint32_t value) -> uint32_t {
        if (!frmDetape || detaper < 1 || detaper > 3) return value;
        CDetape& d = *frmDetape->objDetape[size_t(detaper - 1)];
        d.SetCurrentCounter(value);
        frmDetape->lblDetapeDetapedQty[size_t(detaper - 1)]->setCaption(
            IntToStr(d.DetapeCurrentCounter));
        return uint32_t(d.DetapeCurrentCounter);
    };
    qasample::BindCycleSteps(host);
    // The scanner window's reel-label processes: a new reel's label scan, the QA sampling's gate
    // and the periodic scans by quantity.
    host.TapeScannerReady = [m = &main](int station) { return m->TapeScannerReady(station); };
    host.TriggerTapeStationScan = [m = &main](int station, uint32_t count) {
        if (m->TapeStationScanners)
            m->TapeStationScanners->TriggerTapeStationScan(unsigned(station), int(count));
    };
    host.UpdateScanByIndex = [m = &main](int station, uint32_t count) {
        if (m->TapeStationScanners) m->TapeStationScanners->UpdateScanByIndex(station, count);
    };
    host.TapePanelRed = [m = &main](int station) {
        return m->pnlTape[size_t(station - 1)]->Color() == vcl::clRed;
    };
    // The unit-ID counters are read and saved once after each run. The manual-mode window's six
    // counter edits are its own to fill when it has them.
    host.UnitIdActivated = [m = &main] {
        return m->PLCUnitIDCounter && m->PLCUnitIDCounter->Activated;
    };
    host.RefreshUnitIdCounters = [m = &main] {
        if (m->PLCUnitIDCounter) m->PLCUnitIDCounter->RefreshCounters();
    };
    BindTesterModel(host);
    // Bin display: the cycle's yield refresh, test result labels, high-yield result mapping and
    // manual-assign pages, on the form when it exists.
    host.RefreshYieldPages = [](AnsiString& alert) {
        return frmDisplayBinsQty && frmDisplayBinsQty->RefreshYieldPages(alert);
    };
    host.RefreshPLCCounterLabels = [] {
        if (frmDisplayBinsQty) frmDisplayBinsQty->RefreshPLCCounterLabels();
    };
    host.RefreshHighYieldBinResultMapping = [] {
        if (frmDisplayBinsQty) frmDisplayBinsQty->RefreshHighYieldBinResultMapping();
    };
    host.RefreshHighYieldBinPages = [] {
        if (frmDisplayBinsQty) frmDisplayBinsQty->RefreshHighYieldBinPages();
    };
    // The error window, looked up at each call like the tester form. The worker has stored the
    // number in the settings' current PLC error number before it calls.
    host.PostProgramError = [](const AnsiString& text) {
        if (frmErrorMsg) frmErrorMsg->PostProgramError(text);
    };
    host.ShowPlcError = [](int) {
        if (frmErrorMsg) frmErrorMsg->ShowPlcError();
    };
    host.ResetErrorIfVisible = [] {
        if (frmErrorMsg) frmErrorMsg->ResetErrorIfVisible();
    };
    host.MachineDataCount = [](const char* which, int sideOrBin, int total) {
        if (CMachineData* md = CMachineData::Existing())
            md->SetReportCount(which, sideOrBin, total);
    };
    return host;
}

// The lot start form's end of a lot bound to the variant program's links and windows.
//
// The host file link's steps (the dual lot among them) are bound in app/HostLinkBinding.cpp, but
// the pre-run's end here, beside the QM tester link it ends the lot on.
// The detape window's switch and summary steps are bound in app/DetapeBinding.cpp; the main
// window's report parser, lot-number field, lot state and EndLotRunActive in
// app/MainFormBinding.cpp. No step of the end of a lot is left unbound.
// The bin scan list works on the system setup's bin barcode object.
// The combine's notice goes to the station's error poster, which the error window fills once it
// exists.
#include "app/EndLotBinding.h"

#include "app/ErrorMsgBinding.h"
#include "app/ExchangeBinding.h"
#include "app/HostLinkBinding.h"
#include "app/MainForm.h"
#include "app/QmHostBinding.h"
#include "app/SystemSetupBinding.h"
#include "app/TesterBinding.h"
#include "dblink/BinBarcode.h"
#include "hostlink/HostFileLink.h"
#include "links/scan/Scanner.h"
#include "links/tester/MC300B.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/Tester.h"
#include "links/vision/Vision.h"
#include "model/FlexiBin.h"
#include "model/LotCombine.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "reports/MachineData.h"
#include "reports/MachineStats.h"
#include "reports/VarianceCount.h"
#include "secsgem/SecsGemClient.h"
#include "secsgem/SecsGemForm.h"
#include "station/MotionHold.h"
#include "station/Station.h"
#include "temperature/ShinkoCommTC.h"
#include "sequence/ThreadMain.h"
#include "temperature/TemperatureLogForm.h"
#include "ui/lot/ReportTemplates.h"
#include "ui/lot/StartLot.h"
#include "ui/main/PrintBin.h"
#include "ui/setup/SystemSetupForm.h"
#include "visiontcp/VisionTCPIP.h"

namespace {

TSecsGemTHDataClientTCPIP* SecsGem() { return frmSECSGEM ? frmSECSGEM->Client() : nullptr; }
TVisionTCPIP* VisionPc() { return frmVision ? frmVision->VisionTCPIP() : nullptr; }
CCFTVarianceCount* CountEngine()
{
    return TfrmVarianceCount ? TfrmVarianceCount->VarianceCount.get() : nullptr;
}

// A tester link the QM host talks through: open and of type 5.
TMC300B* QMTester(TMC300B* t) { return t && t->IsPortOpen() && t->TesterType == 5 ? t : nullptr; }

IQMHostLink* ChooseQMTesterLink(bool sideB)
{
    if (!frmTester) return nullptr;
    const CFlexiBin* flexi = frmTester->FlexiBin;
    const bool firstForResults = flexi && (sideB ? flexi->ActivateTester3ForTestResultOnly
                                                 : flexi->ActivateTester1ForTestResultOnly);
    TMC300B* first = sideB ? frmTester->Tester3 : frmTester->Tester1;
    TMC300B* second = sideB ? frmTester->Tester4 : frmTester->Tester2;
    if (!firstForResults && QMTester(first)) return first;
    return QMTester(second);
}

}  // namespace

bool EndLotOrAbortInProgress()
{
    return frmStartLot && (frmStartLot->EndLotInProgress || frmStartLot->SecsGemAbortInProgress);
}

void PressEndLot()
{
    if (frmStartLot) frmStartLot->btnEndLotClick(nullptr);
}

void BindSecsGemEndLot(TSecsGemLinks& l)
{
    l.EndLotInProgress = [] { return frmStartLot && frmStartLot->EndLotInProgress; };
    l.LotAbortInProgress = [] { return frmStartLot && frmStartLot->SecsGemAbortInProgress; };
    l.SetLotAbortInProgress = [](bool on) {
        if (frmStartLot) frmStartLot->SecsGemAbortInProgress = on;
    };
    l.SecsGemEndLot = [](bool) { return frmStartLot && frmStartLot->RunSecsGemEndLot(true) != 0; };
}

void BindEndLotMainThread(TMainThreadHost& host)
{
    host.EndLotOrAbortInProgress = EndLotOrAbortInProgress;
    // The watcher asks once: inside another step's wait (a host's lot start, a continue) its end
    // is owed until that step is done, not refused with a box nobody answers for it.
    host.RunEndLotModule = [] {
        station::RunOrOwe("end lot", [] {
            if (frmStartLot) frmStartLot->RunEndLotModule(true);
        });
    };
    host.RunSecsGemEndLotModule = [] {
        station::RunOrOwe("end lot", [] {
            if (frmStartLot) frmStartLot->RunOperatorSecsGemEndLot(true);
        });
    };
    host.EndLotButton = [] { station::RunOrOwe("end lot", PressEndLot); };
}

void BindEndLot()
{
    if (!frmStartLot) return;
    TStartLotFormLinks& l = frmStartLot->Links;
    // New Lot ends an open lot first.
    l.RunEndLotModule = [](bool noConfirm) { return frmStartLot->RunEndLotModule(noConfirm) != 0; };
    l.UserSettings = ExchangeUserSettings();
    l.QuelmMaster = ProgramQuelmMaster();
    l.BinBarcode = SystemSetupBinBarcode;
    if (frmTester) {
        l.BinSorter = frmTester->BinSorter;
        l.OtherRejectSorter = frmTester->OtherRejectBinSorter;
        l.FlexiBin = frmTester->FlexiBin;
    }
    l.CancelPrerun = [] {
        if (frmMainForm) frmMainForm->CancelPrerun();
    };
    // The QM link "QM".
    l.QMLinkActivated = [] { return QmHostLink() && QmHostLink()->Activate.load(); };
    l.QMLinkConnected = [] { return QmHostLink() && QmHostLink()->Connected.load(); };
    l.SendQMTypedMessage = [](const AnsiString& type, const AnsiString& text) {
        return QmHostLink() && QmHostLink()->SendCommand(type, text);
    };
    l.SendQMCombineLot = [] { return QmHostLink() && QmHostLink()->SendCombineLot(); };
    l.SendQMEndLot = [] { return QmHostLink() && QmHostLink()->SendEndLot(); };
    l.SendQMAbortLot = [] { return QmHostLink() && QmHostLink()->SendAbortLot(); };
    l.QMEndLotRefused = [] { return QmHostLink() && QmHostLink()->EndLotRefused; };
    l.QMAbortLotRefused = [] { return QmHostLink() && QmHostLink()->AbortLotRefused; };
    l.ShowLotCombine = [](bool& combine) {
        if (!frmLotCombine) return false;
        frmLotCombine->ShowModal();
        combine = frmLotCombine->CombineLotChosen;
        return !frmLotCombine->ClosedWithoutChoice;
    };
    l.ChooseQMTesterLink = ChooseQMTesterLink;
    // The QM pre-run's end in place of an end lot: each side in a pre-run has its QM tester link
    // end the lot and its testers' counters reset; then DB52's pre-run bit falls and End Lot is
    // disabled.
    l.EndPreRunLot = [] {
        for (int n : {1, 2}) {
            COrvoNet* side = HostSide(n);
            if (!side || !side->LotPrerunActive) continue;
            if (IQMHostLink* link = ChooseQMTesterLink(n == 2)) link->EndLot();
            side->ResetTesterCounters();
        }
        if (CPLCUserSettings* db52 = ExchangeUserSettings()) {
            db52->SetHandshakeBit(0, 0x01, false);
            db52->WriteUserSettings();
        }
        if (frmStartLot) frmStartLot->btnEndLot->setEnabled(false);
    };
    // The plain wait between two QM commands: no event is handled meanwhile.
    l.Pause = [](int ms) { rtl::CurrentClock().SleepFor(std::chrono::milliseconds(ms)); };
    l.HoldMachineStopped = [] {
        TPCPLC* plc = frmMainForm ? frmMainForm->PCPLC.get() : nullptr;
        return !plc || plc->HoldUntilStopped();
    };
    l.PlcLinkLost = [] {
        const TPCPLC* plc = frmMainForm ? frmMainForm->PCPLC.get() : nullptr;
        return plc && plc->LinkLost();
    };
    // The variant's error window is no station poster: its program message, no type, no request.
    l.PostProgramError = ErrorWindowProgramMessage();
    // The vision PC link.
    l.VisionConnected = [] { return VisionPc() && VisionPc()->ConnectVision(); };
    l.RequestVisionBinSummary = [](AnsiString& text) {
        TVisionTCPIP* v = VisionPc();
        if (!v || !v->RequestBinSummary()) return false;
        text = v->BinSummary();
        return true;
    };
    l.VisionEndLot = [](const AnsiString& lot) {
        if (frmVision) frmVision->EndLot(lot);
    };
    l.VisionEndLotBoth = [](const AnsiString& a, const AnsiString& b) {
        if (frmVision) frmVision->EndLotBothVisions(a, b);
    };
    l.VisionEndLotByTcp = [] { return frmVision && frmVision->EndLotTcp(); };
    // A generic report confirmed in the lot start's print dialog goes to the printer chosen there,
    // as the primary's does.
    l.PrintReport = [](const AnsiString& title, const AnsiString& text, const AnsiString& printer) {
        endlot::PrintReport(
            title, text, printer, [](const AnsiString& box, const AnsiString& caption) {
                vcl::Dialogs::MessageBox(box, caption, vcl::MB_OK | vcl::MB_ICONERROR);
            });
    };
    // The count engine.
    l.CountActivated = [] { return CountEngine() && CountEngine()->ActivateCFT; };
    l.SetCountEndLotInfo = [](const AnsiString& machineId, const AnsiString& chip,
                              const AnsiString& lot) {
        CCFTVarianceCount* count = CountEngine();
        if (!count) return;
        // The machine stands, but the last units' counts may still be on their way from the
        // soft PLC: what is kept for the report must be what the report would take.
        // The wait runs the message loop: the machine is held still after it, and one started at
        // the machine itself meanwhile is stopped again and told.
        if (TPCPLC* plc = frmMainForm ? frmMainForm->PCPLC.get() : nullptr) {
            plc->AwaitFreshCounters();
            if (!plc->HoldUntilStopped() && !plc->LinkLost())
                vcl::Dialogs::MessageBox(
                    "The machine is still running and does not stop ! Please "
                    "STOP machine first before end lot !",
                    "End Lot - Machine Running", vcl::MB_OK | vcl::MB_ICONWARNING);
        }
        count->SetEndLotInfo(machineId, chip, lot);
        count->KeepEndedLotCounts();
    };
    l.TwinBinsPerSide = [] { return CountEngine() ? CountEngine()->NoOfBinPerTwinRVSorter : 64; };
    l.SaveDailyErrorLine = [](const AnsiString& line) {
        if (StationErrorHistory()) StationErrorHistory()->SaveLineToDailyFile(line);
    };
    l.ShowBinScanDialog = [] {
        if (TfrmPrintBin) TfrmPrintBin->ShowModal();
    };
    l.MachineStatsEndLot = [] {
        // The lot's counts stay held off until a retry clears them; the operator hears of the
        // PLC's refusal.
        CMachineData* data = CMachineData::Existing();
        if (data && !data->OnEndLot())
            vcl::Dialogs::MessageBox(
                "Failed to clear the Machine Statistics counters of the ended lot in the PLC",
                "Lot Basis Handler Report", vcl::MB_OK);
        // The lot ends all the same; its report is not there to be taken for written.
        if (data && !data->LotReportFailure.empty())
            vcl::Dialogs::MessageBox(data->LotReportFailure, "Lot Basis Handler Report",
                                     vcl::MB_OK | vcl::MB_ICONWARNING);
    };
    // The Shinko controllers.
    l.ShinkoActivated = [] {
        return frmTemperatureLog && frmTemperatureLog->ShinkoTempCtrl &&
               frmTemperatureLog->ShinkoTempCtrl->Activate;
    };
    l.ReadTapePresentValue = [](int station) {
        if (frmTemperatureLog) frmTemperatureLog->ReadTapePresentValue(station);
    };
    // The SECS/GEM link.
    l.SecsGemConnected = [] { return SecsGem() && SecsGem()->Connected.load(); };
    l.OweSecsGemEvent102 = [] {
        if (SecsGem()) SecsGem()->OweEventReport102();
    };
    l.SecsGemEvent102Owed = [] { return SecsGem() && SecsGem()->EventReport102Owed(); };
    l.SendSecsGemEvent102 = [] {
        if (SecsGem()) SecsGem()->SendEventReport102();
    };
    // Copies and purges.
    l.ScannerLogCopy = [] {
        if (frmScanner) frmScanner->LogCopy();
    };
    l.PurgeScannerLogs = [] {
        if (frmScanner) frmScanner->PurgeScannerLog();
    };
    l.PurgeMachineReports = [] {
        if (frmMachineStats) frmMachineStats->PurgeMachineReports();
    };
    l.PurgeTapeStationLogs = [] {
        if (frmScanner) frmScanner->PurgeTapeStationLog();
    };
    // The lot datalogs, each where its link and its log option are on.
    l.CloseTesterLotDatalog = [](int link) {
        if (TTestTCPIP* t = ExchangeTester(link)) t->CloseTestDatalog();
    };
    l.CloseCombineLotDatalog = [] {
        TQMCombineDatalogTCPIP* c = QmCombineDatalogLink();
        if (!c || !c->Activate || !c->ActivateCombineDatalogLogOption) return;
        c->CloseDatalogFile();
        c->CombineDatalogFileName.clear();
        c->SaveToRegistry();
    };
    l.CloseQMLotDatalog = [] {
        TQMTCPIP* q = QmHostLink();
        if (!q || !q->Activate || !q->ActivateQMTcpIpLogOption) return;
        q->CloseDatalogFile();
        q->QMTcpIpDatalogFileName.clear();
        q->SaveToRegistry();
    };
    // The SECS/GEM datalog ends with the lot, and its old files go.
    l.CloseSecsGemLotDatalog = [] {
        TSecsGemTHDataClientTCPIP* s = SecsGem();
        if (!s || !s->Activate || !s->ActivateDatalog) return;
        s->EndSecsGemDatalog();
        s->CloseDatalogFile();
        s->PurgeDatalogFolders();
    };
    l.CloseVisionLotDatalog = [] {
        TVisionTCPIP* v = VisionPc();
        if (v && v->ConnectVision() && v->ActivateVisionDatalogLogOption()) v->EndLotLogFile();
    };
}

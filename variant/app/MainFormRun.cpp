// The variant main window's run panel. Auto Run and Cycle Run only request: the worker thread's
// next DB1 exchange passes the one-pass bit to the soft PLC. A start is refused while an activated
// TCP link is down; each refused link but the QM-host server is told to connect at once and the
// operator presses START again once its panel is green.
#include "app/ExchangeBinding.h"
#include "app/FormShells.h"
#include "app/MainForm.h"
#include "app/QmHostBinding.h"
#include "ui/manual/ManualMode.h"
#include "plc/PLCUserSettings.h"
#include "model/OtherRejectBinSorter.h"
#include "model/BinSorter.h"
#include "machinelog/MachineDatalogForm.h"
#include "machinelog/MachineDatalog.h"
#include "app/ManualModeBinding.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/HandOver.h"
#include "links/tester/Tester.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCSeqResetButton.h"
#include "ui/main/SharedMainRows.h"
#include "model/QuelmMaster.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "secsgem/SecsGemClient.h"
#include "secsgem/SecsGemForm.h"
#include "sequence/ThreadMain.h"
#include "ui/lot/StartLot.h"
#include "station/MotionHold.h"
#include "station/Station.h"
#include "visiontcp/VisionTCPIP.h"

namespace {

// A client link that is in use and not connected (2 disconnected, 3 reconnecting or given up).
bool Down(bool activated, int state) { return activated && (state == 2 || state == 3); }

const char* const kTesterNames[6] = {"TesterA1", "TesterA2", "TesterB1",
                                     "TesterB2", "TesterA3", "TesterB3"};

// "TesterA1 TCP", "QM TCP Datalog": the link's words before its refusal.
AnsiString Reconnecting(const AnsiString& link)
{
    return link + " Disconnected and is reconnecting... Press START button to run machine again !";
}

}  // namespace

// The run strip beside the tape stations: the buttons along its top, each panel's state below
// them; the references stand on the user panel.
void TfrmMainForm::MakeRunPanel()
{
    using namespace vcl;
    constexpr int kRunButtonHeight = 76;  // the primary's are 81: these end above the state labels
    auto rows = mainrows::RunStripRows<TfrmMainForm>(kRunButtonHeight);
    const auto references = mainrows::ReferenceRows<TfrmMainForm>("pnlUser", 610, 8);
    rows.insert(rows.end(), references.begin(), references.end());
    Build(*this, FormRow("frmMainForm"), rows);
}

void TfrmMainForm::HistoryLine(const AnsiString& event)
{
    if (!StationErrorHistory()) return;
    StationErrorHistory()->AddLine(DateTimeToStr(rtl::CurrentClock().Now()) +
                                   "@# : 1676 : KAVRON(Main GUI): " + event);
}

// Tester links 1 to 6, the QM-host server, the QM host and combine-datalog links, the vision
// link and the SECS/GEM link, in this order: the first one down refuses the start.
bool TfrmMainForm::LinksReady()
{
    const auto refuse = [this](const AnsiString& text) {
        if (PostProgramError) PostProgramError(text);
        return false;
    };
    for (int n = 1; n <= 6; ++n) {
        TTestTCPIP* link = ExchangeTester(n);
        if (!link || !Down(link->ConnectTester, link->ConnectionStatus)) continue;
        refuse(Reconnecting(AnsiString(kTesterNames[n - 1]) + " TCP"));
        link->Connect();
        return false;
    }
    // The server is refused only once a client it had is gone; ready without one runs.
    if (const TTestTCPIPServer* server = frmTester ? frmTester->TcpServer : nullptr;
        server && server->ServerState() == 2) {
        if (PostTcpIpError)
            PostTcpIpError(
                "QM Disconnected ! Please ensure TCP connection in QM are ready before "
                "continue to run machine !");
        return false;
    }
    if (TQMTCPIP* qm = QmHostLink(); qm && Down(qm->Activate, qm->LinkState)) {
        refuse(Reconnecting("QM TCP"));
        qm->Connect();
        return false;
    }
    if (TQMCombineDatalogTCPIP* log = QmCombineDatalogLink();
        log && Down(log->Activate, log->LinkState)) {
        refuse(Reconnecting("QM TCP Datalog"));
        log->Connect();
        return false;
    }
    if (TVisionTCPIP* vision = VisionLink();
        vision && Down(vision->ConnectVision(), vision->ConnectionState())) {
        refuse(Reconnecting("Vision TCP"));
        vision->Connect();
        return false;
    }
    if (TSecsGemTHDataClientTCPIP* secs = frmSECSGEM ? frmSECSGEM->Client() : nullptr;
        secs && Down(secs->Activate, secs->LinkState)) {
        refuse(Reconnecting("SECSGEM TCP"));
        secs->Connect();
        return false;
    }
    return true;
}

bool TfrmMainForm::ReassignmentShown() const
{
    return (frmReassignBin && frmReassignBin->Visible()) ||
           (frmReassignBinR61AB && frmReassignBinR61AB->Visible());
}

bool TfrmMainForm::NoBinReassignment()
{
    if (ReassignmentShown()) {
        vcl::Dialogs::MessageBox("Cannot start machine due to bin need to re-assign!",
                                 "Flexi Bin Sort", vcl::MB_OK);
        return false;
    }
    return true;
}

// With the QM host in charge, the error-reset input held low (the stop button, the QM interlock
// or the reset setting) keeps the machine from an automatic run.
bool TfrmMainForm::MachineLocked()
{
    const bool qm = frmTester && frmTester->QuelmMaster && frmTester->QuelmMaster->Activated;
    if (!qm || !frmPLCIOCtrl || !frmPLCIOCtrl->FResetButton ||
        !frmPLCIOCtrl->FResetButton->IsMachineLocked())
        return false;
    if (PostProgramError)
        PostProgramError(
            "Machine has been locked from running!! Please check STOP button or QM "
            "interlock or Stop reset setting!");
    return true;
}

void TfrmMainForm::btnAutoRunClick(vcl::TObject*) { StartAutoRun(); }

bool TfrmMainForm::StartAutoRun()
{
    HistoryLine("Start button is press !");
    // A step that waits on the machine standing (an end lot, a label before its clear): a run
    // now would sort units it counts nowhere.
    if (station::RefuseMotion("Machine Action")) return false;
    if (MachineLocked() || !NoPcInterlock() || !LinksReady() || !ReelLabelsScanned() ||
        !NoBinReassignment() || !LotAllowsRun() || !NoRedTapeReel())
        return false;
    // A pending cycle request holds the button back without a word.
    if (!PCPLC || !btnCycleRun->Enabled() || !PCPLC->CheckManualModeAllowed()) return false;
    btnAutoRun->setEnabled(false);
    PCPLC->AlarmRequest = false;
    PCPLC->AutoRunRequest = true;
    btnAutoRun->setTag(1);
    return true;
}

void TfrmMainForm::btnCycleRunClick(vcl::TObject*)
{
    HistoryLine("Cycle button is press !");
    if (station::RefuseMotion("Machine Action")) return;
    if (!LinksReady() || !ReelLabelsScanned() || !NoPcInterlock() || !NoBinReassignment() ||
        !LotAllowsRun() || !NoRedTapeReel())
        return;
    if (!PCPLC || !btnAutoRun->Enabled() || !PCPLC->CheckManualModeAllowed()) return;
    btnCycleRun->setEnabled(false);
    PCPLC->AlarmRequest = false;
    PCPLC->CycleRunRequest = true;
    btnCycleRun->setTag(1);
}

void TfrmMainForm::btnStopRunClick(vcl::TObject*)
{
    HistoryLine("Stop button is press !");
    if (PCPLC) PCPLC->StopRequest = true;
}

// The label is the only record of the feed's state; the soft PLC gets the flag with every DB1
// exchange.
void TfrmMainForm::btnBowlStopClick(vcl::TObject*)
{
    const bool stop = labelBowlStatus->Caption() == "RUN";
    if (PCPLC) PCPLC->FeedingStop = stop;
    labelBowlStatus->setCaption(stop ? "STOP" : "RUN");
    labelBowlStatus->Font()->setStyle(stop ? vcl::fsBold : (vcl::fsBold | vcl::fsItalic));
    labelBowlStatus->Font()->setColor(stop ? vcl::clRed : vcl::clLime);
    HistoryLine(stop ? "Vibrator bowl is STOP !" : "Vibrator bowl is RUN !");
}

// End Lot empties the machine: "LE" tells the soft PLC whether to clear the feeding track, then
// the Auto Run sequence runs with the end-lot run flag set (the reel-label lock skipped). Unless
// the operator chose to clear the track, the worker's watcher then waits for the machine to run
// and stop and starts the lot start's end-lot processing.
void TfrmMainForm::btnEndLotClick(vcl::TObject*)
{
    HistoryLine("End lot button is press !");
    if (!PCPLC || !GlobalVariable || station::RefuseMotion("MainForm - Machine End Lot")) return;
    if (!PCPLC->MachineStopped) {
        vcl::Dialogs::MessageBox(
            "Machine is not STOP yet, please STOP machine before perform end lot !",
            "MainForm - Machine End Lot", vcl::MB_OK);
        return;
    }
    TSecsGemTHDataClientTCPIP* secs = frmSECSGEM ? frmSECSGEM->Client() : nullptr;
    const bool wasInProgress = frmStartLot && frmStartLot->EndLotInProgress;
    if (secs && secs->Activate && frmStartLot) {
        if (frmStartLot->SecsGemAbortInProgress) {
            vcl::Dialogs::MessageBox(
                "Unable to perform machine end lot as SecsGEM lot abort and "
                "end lot is in progress !\r\nPlease wait for the completion !",
                "Machine End Lot", vcl::MB_OK | vcl::MB_ICONWARNING);
            return;
        }
        frmStartLot->EndLotInProgress = true;
    }
    btnEndLot->setEnabled(false);
    const TGlobalVariable& g = *GlobalVariable;
    bool answerYes = false;
    bool sent = false;
    if (!g.LotEndClearFeedingOption)
        sent = PCPLC->SendEndLotCommand(true);
    else if (g.AutomatedEndLotWithClearFeed)
        sent = PCPLC->SendEndLotCommand(false);
    else {
        answerYes = vcl::Dialogs::MessageBox(StringTable->GetMsgConfirmClearFeedingTrack(),
                                             "Machine EndLot - Clear Feeding Track?",
                                             vcl::MB_YESNO) == vcl::IDYES;
        sent = PCPLC->SendEndLotCommand(!answerYes);
    }
    // A soft PLC that did not take "LE" (its box has said so) would run the lot on as an
    // ordinary run: the machine stays, the lot as it was, and the operator ends it again.
    if (!sent) {
        if (frmStartLot) frmStartLot->EndLotInProgress = wasInProgress;
        btnEndLot->setEnabled(true);
        return;
    }
    EndLotRun = true;
    // A run refused leaves the lot as it was: the host's lot abort is taken again.
    if (!StartAutoRun() && frmStartLot) frmStartLot->EndLotInProgress = wasInProgress;
    if ((!g.LotEndClearFeedingOption || !answerYes) && g.LotEndTriggerSLEndLot && ThreadMain)
        ThreadMain->RequestPrerun();
    btnEndLot->setEnabled(true);
}

// The servo reference clears what the machine carries: the tester and vision links' unit data,
// the three machine datalogs, and the hold of the table drive's datalog exchange.
void TfrmMainForm::btnServoRefClick(vcl::TObject*)
{
    if (!PCPLC || !StringTable || station::RefuseMotion("Servo Motor")) return;
    if (vcl::Dialogs::MessageBox(StringTable->GetMsgConfirmServoMotorReference(), "Servo Motor",
                                 vcl::MB_OKCANCEL) != vcl::IDOK)
        return;
    if (!PCPLC->MachineStopped) {
        vcl::Dialogs::MessageBox(
            "Machine is not STOP yet, please STOP machine before perform servo motor reference !",
            "MainForm - Servo Motor Reference", vcl::MB_OK);
        return;
    }
    if (ThreadMain) ThreadMain->CancelQmReference();
    btnServoRef->setEnabled(false);
    PCPLC->SendManualRequest(TManualRequestId::RequestServoReference);
    btnServoRef->setEnabled(true);
    for (int n = 1; n <= 6; ++n)
        if (TTestTCPIP* link = ExchangeTester(n)) link->ClearResultHistory();
    if (TVisionTCPIP* vision = VisionLink()) vision->ClearPositionRegisters();
    if (frmMachineDatalog)
        for (auto* log : {frmMachineDatalog->TableDriveA1.get(),
                          frmMachineDatalog->TableDriveB1.get(), frmMachineDatalog->TurretA1.get()})
            if (log) log->ClearRecords();
    if (PLCUserSettings) PLCUserSettings->SetHandshakeBit(2, 128, false);
}

void TfrmMainForm::RequestQmReference()
{
    if (ThreadMain) ThreadMain->RequestQmReference();
}

// The host's bin definitions are asked before the confirmation and stand when it is cancelled.
void TfrmMainForm::btnStepperRefClick(vcl::TObject* Sender)
{
    if (!PCPLC || !StringTable || station::RefuseMotion("Stepper Motor")) return;
    if (!PCPLC->MachineStopped) {
        vcl::Dialogs::MessageBox(
            "Machine is not STOP yet, please STOP machine before perform stepper reference !",
            "MainForm - Stepper Motor Reference", vcl::MB_OK);
        return;
    }
    if (ThreadMain && ThreadMain->IsQmReferenceRequested() && ThreadMain->GetQmReferenceStep() != 3)
        ThreadMain->CancelQmReference();
    if (frmTester && frmTester->BinSorter) frmTester->BinSorter->SetAllFrozen(false);
    IssueHostSummary("mainform->btnStepperRef");
    if (vcl::Dialogs::MessageBox(StringTable->GetMsgConfirmStepperMotorReference(), "Stepper Motor",
                                 vcl::MB_OKCANCEL) != vcl::IDOK) {
        if (ThreadMain && ThreadMain->IsQmReferenceRequested()) ThreadMain->CancelQmReference();
        return;
    }
    // The vision and tester links' result state, before the jobs are released: a released start
    // of test triggers its tester in the thread's next pass, and clearing the link's request
    // flags after that would lose the trigger, so the job would time out again.
    if (TVisionTCPIP* vision = VisionLink(); vision && vision->ConnectVision()) {
        for (VisionStation s :
             {VisionStation::TopVisionA, VisionStation::TopVisionB, VisionStation::Vision5S})
            vision->ClearVisionResult(s);
        vision->ClearReception();
    }
    for (int n = 1; n <= 6; ++n)
        if (TTestTCPIP* link = ExchangeTester(n); link && link->ConnectTester) {
            link->ClearAllRequestFlags();
            link->ClearReceiveBuffer();
        }
    // The hand-over jobs a failure holds ("please perform stepper reference") are released, and
    // every job's handshake bits go down with the thread's next pass.
    if (frmTester && frmTester->ResultThread) frmTester->ResultThread->ResetHandshake();
    btnStepperRef->setEnabled(false);
    PCPLC->SendManualRequest(TManualRequestId::RequestStepperReference);
    btnStepperRef->setEnabled(true);
    if (GlobalVariable && GlobalVariable->ActivateIXE && frmManualMode)
        frmManualMode->btnReferenceTSClick(Sender);
    CancelPrerun();
    if (frmTester && frmTester->OtherRejectBinSorter)
        frmTester->OtherRejectBinSorter->SetAllFrozen(false);
    EndLotRun = false;
}

// The main window's run controls: input feeding, Cycle Run, Stop, Auto Run, End Lot, the servo
// and stepper references and the error reset. The handlers never move the machine: they set the
// PLC link's requests, which the worker thread's next DB1 exchange carries to the soft PLC, or
// call the link's reference and end-lot requests. A start first walks a fixed chain of checks
// and reports the first that fails. None of them checks the operator's level: which buttons a
// level may press is the access bands' decision.
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "hostlink/HostFileLink.h"
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/HandOver.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/Tester.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/LotManagement.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCLinkSettings.h"
#include "plc/PLCSeqResetButton.h"
#include "plc/PLCUserSettings.h"
#include "lifespan/CounterLifeSpan.h"
#include "lifespan/LifespanCounter.h"
#include "reports/MachineData.h"
#include "sequence/ThreadMain.h"
#include "station/MotionHold.h"
#include "ui/main/ErrorMsg.h"
#include "ui/lot/StartLotScanFiles.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainFormDevices.h"
#include "ui/main/SharedMainRows.h"
#include "ui/manual/ManualMode.h"
#include "ui/manual/PLCIOCtrl.h"

#include <chrono>

bool AnyLifespanLimitReached()
{
    return frmLifespanCounter && frmLifespanCounter->LimitReach.AnyLifespanLimitReached();
}

namespace {

using namespace std::chrono_literals;

// ---- What the start chain and the references reach that has no class yet ----
// Each keeps its place in the chain and lets the start go on (or does nothing) until its owner
// is built; then it asks that owner.

// The lifespan counter store's "Activated".
bool LifespanCountersActivated()
{
    return frmMainForm && frmMainForm->CounterLifeSpan && frmMainForm->CounterLifeSpan->Activated;
}
// The PLC I/O monitor's sequence reset button object.
CPLCSeqResetButton* PLCIOResetButton()
{
    return frmPLCIOCtrl ? frmPLCIOCtrl->FResetButton : nullptr;
}
// Manual mode's PC interlock: its button btnRefStop disabled.
bool PCInterlockOn() { return frmManualMode && !frmManualMode->btnRefStop->Enabled(); }
// The machine data's ActivatePartialReelRemovalFeature and ForceAbortLot, both set.
bool ReelRemovalForcesAbort()
{
    const CMachineData* md = CMachineData::Existing();
    return md && md->ActivatePartialReelRemovalFeature && md->ForceAbortLot;
}
// The detape feature's "DetapeActivated" (detape station 1's switch is the machine's).
bool DetapeActivated() { return lotstart::DetapeActivated(); }
// Manual mode's IXE motor reference (TfrmManualMode::btnReferenceTSClick).
void RunIXEMotorReference(vcl::TObject* Sender)
{
    if (frmManualMode) frmManualMode->btnReferenceTSClick(Sender);
}
// The error window's reset, when the window is there.
void ResetErrorWindow(vcl::TObject* Sender)
{
    if (frmErrorMsg) frmErrorMsg->btnResetErrorClick(Sender);
}

constexpr int kQMServerClientGone = 2;
constexpr int kQMServerListening = 4;
constexpr int kTcpLinkDisconnected = 2;
constexpr int kTcpLinkFailed = 3;

// The run strip's buttons: 81 high in a 115-high panel, the status labels
// below them.
constexpr int kRunButtonHeight = 81;

}  // namespace

// The PLC link's host as the main window answers it: the settings object's values, and a red
// tape panel, a reached lifespan limit and the machine type from the window itself.
class TMainFormLinkHost : public CPLCLinkSettings {
public:
    TMainFormLinkHost(const TGlobalVariable& settings, const TfrmMainForm& form)
        : CPLCLinkSettings(settings), form_(form)
    {
    }
    bool AnyTapeStationPanelRed() const override { return form_.FirstRedTapePanel() != 0; }
    bool AnyLifespanLimitReached() const override { return ::AnyLifespanLimitReached(); }
    int MachineType() const override { return form_.MachineType; }

private:
    const TfrmMainForm& form_;
};

std::unique_ptr<CPLCLinkSettings> TfrmMainForm::MakePLCLinkHost() const
{
    return std::make_unique<TMainFormLinkHost>(*GlobalVar, *this);
}

void TfrmMainForm::BuildRunControls()
{
    using namespace vcl;
    auto rows = mainrows::RunStripRows<TfrmMainForm>(kRunButtonHeight);
    rows.push_back(VCL_ROW(pnlProdInfo).Caption("").Align(alTop).Bounds(0, 0, 800, 40));
    const auto references = mainrows::ReferenceRows<TfrmMainForm>("pnlProdInfo", 2, 2);
    rows.insert(rows.end(), references.begin(), references.end());
    rows.push_back(VCL_ROW(btnResetError)
                       .In("pnlProdInfo")
                       .Like(mainrows::RunButtonStyle())
                       .Caption("Reset Error")
                       .Hint("Reset machine error")
                       .Enabled(false)
                       .Bounds(186, 2, 90, 36)
                       .OnClick(&TfrmMainForm::btnResetErrorClick));
    Build(*this, FormRow("frmMainForm"), rows);
}

void TfrmMainForm::PostRunReport(TRunReport kind, const AnsiString& text)
{
    LastRunReport = text;
    if (frmErrorMsg) {
        switch (kind) {
            case TRunReport::LifespanStop:
                frmErrorMsg->PostLifespanLimitStop(text);
                break;
            case TRunReport::ProgramError:
                frmErrorMsg->PostProgramError(text);
                break;
            case TRunReport::TcpIpError:
                frmErrorMsg->PostTcpIpError(text);
                break;
        }
        return;
    }
    // Without the error window the stop it would request is raised here.
    if (kind == TRunReport::LifespanStop && PCPLC) {
        PCPLC->StopRequest = true;
        PCPLC->AlarmRequest = true;
    }
}

// ---- Input feeding and stop ----

void TfrmMainForm::btnBowlStopClick(vcl::TObject*)
{
    if (!PCPLC) return;
    if (labelBowlStatus->Caption() == "RUN") {
        PCPLC->FeedingStop = true;
        labelBowlStatus->setCaption("STOP");
        labelBowlStatus->Font()->setStyle(vcl::fsBold);
        labelBowlStatus->Font()->setColor(vcl::clRed);
    } else {
        PCPLC->FeedingStop = false;
        labelBowlStatus->setCaption("RUN");
        labelBowlStatus->Font()->setStyle(vcl::fsBold | vcl::fsItalic);
        labelBowlStatus->Font()->setColor(vcl::clLime);
    }
}

void TfrmMainForm::btnStopRunClick(vcl::TObject*)
{
    if (PCPLC) PCPLC->StopRequest = true;
}

void TfrmMainForm::btnResetErrorClick(vcl::TObject* Sender)
{
    if (!PCPLC || !PCPLC->MachineStopped) return;
    ResetErrorWindow(Sender);
    btnResetError->setEnabled(false);
}

// ---- The start chain ----

bool TfrmMainForm::LotAllowsRun() const
{
    const TfrmTester* tester = frmTester;
    if (!tester) return false;
    if (const CLotManagement* lots = tester->LotManagement; lots && lots->ActivateLotManagement)
        return lots->AllowMachineToRun;
    const bool side1 = tester->OrvoNet1 && tester->OrvoNet1->AllowMachineToRun;
    const bool side2 = tester->OrvoNet2 && tester->OrvoNet2->AllowMachineToRun;
    return side1 || (IsTwinMachine() && side2);
}

bool TfrmMainForm::RunAllowed(bool autoRun)
{
    if (!PCPLC || !GlobalVar) return false;
    const TfrmTester* tester = frmTester;

    // 0. A step that waits on the machine standing (an end lot, a label before its clear): a
    // run now would sort units it counts nowhere.
    if (station::RefuseMotion("Machine Action")) return false;
    // 1. Lifespan limits.
    if (GlobalVar->ActivateAdvancedLifespanCounter && LifespanCountersActivated() &&
        AnyLifespanLimitReached()) {
        PostRunReport(TRunReport::LifespanStop,
                      autoRun ? "Lifespan Limit Reached. Can't Start Auto Run."
                              : "Lifespan Limit Reached. Can't Start Cycle Run.");
        return false;
    }
    // 2. The QM host's machine lock (Auto Run only).
    if (autoRun && QuelmMaster && QuelmMaster->Activated) {
        CPLCSeqResetButton* reset = PLCIOResetButton();
        if (reset && reset->IsMachineLocked()) {
            PostRunReport(TRunReport::ProgramError,
                          "Machine has been locked from running!! Please check STOP button or QM "
                          "interlock or Stop reset setting!");
            return false;
        }
    }
    // 3. Manual mode's PC interlock.
    if (PCInterlockOn()) {
        vcl::Dialogs::MessageBox(StringTable->GetMsgPCInterlockActive(),
                                 "Manual Mode - PC Interlock", vcl::MB_OK);
        return false;
    }
    // 4. A TCP tester link that is down is asked to connect; the operator starts again once it
    // is up.
    if (tester) {
        for (TTestTCPIP* link :
             {tester->TCPTester1, tester->TCPTester2, tester->TCPTester3, tester->TCPTester4}) {
            if (link && link->ConnectTester &&
                (link->LinkState == kTcpLinkDisconnected || link->LinkState == kTcpLinkFailed)) {
                link->Connect();
                return false;
            }
        }
    }
    // 5. The QM host's datalog server: switched on in the setup, its client gone or not come.
    if (tester && tester->QMServer && tester->QMServer->ConnectServer) {
        const int state = tester->QMServer->ServerState;
        if (state == kQMServerClientGone || state == kQMServerListening) {
            PostRunReport(TRunReport::TcpIpError,
                          "QM Disconnected ! Please ensure TCP connection in QM are ready before "
                          "continue to run machine !");
            return false;
        }
    }
    // 6. A bin re-assignment window waits for the operator.
    if ((frmReassignBin && frmReassignBin->Visible()) ||
        (frmReassignBinR61AB && frmReassignBinR61AB->Visible())) {
        vcl::Dialogs::MessageBox("Cannot start machine due to bin need to re-assign!",
                                 "Flexi Bin Sort", vcl::MB_OK);
        return false;
    }
    // 7. The lot's permission.
    if (!LotAllowsRun()) {
        vcl::Dialogs::MessageBox("Machine not allow to run or is End Lot !", "Machine Action",
                                 vcl::MB_OK | vcl::MB_ICONWARNING);
        return false;
    }
    // 8. A reel label that failed its scan (Cycle Run only; Auto Run meets it in check 12).
    if (!autoRun) {
        if (const int station = FirstRedTapePanel()) {
            const AnsiString n = IntToStr(station);
            vcl::Dialogs::MessageBox("Please make sure TapeReel " + n +
                                         " is not in RED color.\r\nPlease scan Tape " + n +
                                         " barcode again !!",
                                     "MC Action", vcl::MB_OK | vcl::MB_ICONWARNING);
            return false;
        }
    }
    // 9. and 10. A forced lot abort that End Lot has not answered yet.
    if (PLCHYBDB && PLCHYBDB->Activated && PLCHYBDB->ForceAbortLot && !HybAbortLotEnded) {
        if (frmErrorMsg) frmErrorMsg->PostErrorByNumber(2973, true);
        return false;
    }
    if (ReelRemovalForcesAbort() && !ReelRemovalAbortLotEnded) {
        if (frmErrorMsg) frmErrorMsg->PostErrorByNumber(2984, true);
        return false;
    }
    // 11. The other run's request still waits: this one is dropped.
    if (!(autoRun ? btnCycleRun : btnAutoRun)->Enabled()) return false;
    // 12. The PLC link's own precondition, which clears the stop request when it passes.
    return PCPLC->CheckManualModeAllowed();
}

void TfrmMainForm::btnAutoRunClick(vcl::TObject*)
{
    if (!RunAllowed(true)) return;
    btnAutoRun->setEnabled(false);
    PCPLC->AutoRunRequest = true;
    btnAutoRun->setTag(1);
}

void TfrmMainForm::btnCycleRunClick(vcl::TObject*)
{
    if (!RunAllowed(false)) return;
    btnCycleRun->setEnabled(false);
    PCPLC->CycleRunRequest = true;
    btnCycleRun->setTag(1);
}

// ---- References ----

void TfrmMainForm::btnServoRefClick(vcl::TObject*)
{
    if (!PCPLC || station::RefuseMotion("Servo Motor")) return;
    if (vcl::Dialogs::MessageBox(StringTable->GetMsgConfirmServoMotorReference(), "Servo Motor",
                                 vcl::MB_OKCANCEL) != vcl::IDOK)
        return;
    if (ThreadMain) ThreadMain->CancelQmReference();
    btnServoRef->setEnabled(false);
    PCPLC->SendManualRequest(TManualRequestId::RequestServoReference);
    btnServoRef->setEnabled(true);
    if (TfrmTester* tester = frmTester) {
        for (TTestTCPIP* link :
             {tester->TCPTester1, tester->TCPTester2, tester->TCPTester3, tester->TCPTester4})
            if (link) link->ClearResults();
        if (tester->CommUnitIDTester1) tester->CommUnitIDTester1->InitialiseUnitIDDataArray();
    }
    // The PC's side of the QM host's datalog handshake starts again from 0.
    if (PLCUserSettings) PLCUserSettings->SetHandshakeBit(db52::QMDatalogInProgress, false);
}

void TfrmMainForm::btnStepperRefClick(vcl::TObject*)
{
    if (!PCPLC || station::RefuseMotion("Stepper Motor")) return;
    TfrmTester* tester = frmTester;
    // A QM reference sequence waits for this reference only at its step 3.
    if (ThreadMain && ThreadMain->IsQmReferenceRequested() && ThreadMain->GetQmReferenceStep() != 3)
        ThreadMain->CancelQmReference();
    if (tester) {
        if (tester->BinSorter) tester->BinSorter->SetAllFrozen(false);
        tester->IssueDadudoCommand("mainform->btnStepperRef");
    }
    if (vcl::Dialogs::MessageBox(StringTable->GetMsgConfirmStepperMotorReference(), "Stepper Motor",
                                 vcl::MB_OKCANCEL) != vcl::IDOK) {
        if (ThreadMain && ThreadMain->IsQmReferenceRequested()) ThreadMain->CancelQmReference();
        return;
    }
    if (tester && tester->HandOverThread) tester->HandOverThread->ResetHandshakes();
    btnStepperRef->setEnabled(false);
    PCPLC->SendManualRequest(TManualRequestId::RequestStepperReference);
    btnStepperRef->setEnabled(true);
    if (GlobalVar && GlobalVar->ActivateIXE) RunIXEMotorReference(btnStepperRef);
    if (ThreadMain) ThreadMain->CancelPrerun();
    if (tester) {
        if (tester->OtherRejectBinSorter) tester->OtherRejectBinSorter->SetAllFrozen(false);
        if (tester->HighYieldBinSorter) tester->HighYieldBinSorter->SetAllFrozen(false);
        if (tester->VisionRejectBinSorter) tester->VisionRejectBinSorter->SetAllFrozen(false);
        if (tester->HandlerBinSorter) tester->HandlerBinSorter->SetAllFrozen(false);
    }
    HybAbortLotEnded = false;
    ReelRemovalAbortLotEnded = false;
}

// ---- End Lot ----

void TfrmMainForm::btnEndLotClick(vcl::TObject* Sender)
{
    if (!PCPLC || !GlobalVar || station::RefuseMotion("Machine End Lot")) return;
    const TGlobalVariable& g = *GlobalVar;
    if (CustomerID == 1 && g.ActivateCheckNetworkPresentAtNewOrEndLot && CheckNetworkAlive() != 0) {
        vcl::Dialogs::MessageBox(
            "No Network Connection Detected ! Please make sure network "
            "connection is available before can end lot !",
            "End Lot - Network Connection", vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    if (btnResetError->Enabled()) {
        btnResetErrorClick(Sender);
        rtl::CurrentClock().SleepFor(500ms);
    }
    // A detape reel still active must be aborted by hand first (DB52 byte 154, bits 2 to 4).
    if (DetapeActivated() && PLCUserSettings) {
        for (int d = 1; d <= 3; ++d) {
            if (!PLCUserSettings->GetHandshakeBit(db52::DetaperReelLoaded(d))) continue;
            const AnsiString name = "Detape" + IntToStr(d);
            vcl::Dialogs::MessageBox(name + " must manual abort first before proceed to end lot !!",
                                     name + " Abort", vcl::MB_OK);
            return;
        }
    }
    if (!LotAllowsRun()) {
        vcl::Dialogs::MessageBox("Machine not allow to run or is End Lot !", "Machine Action",
                                 vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    if (g.AutomatedEndLotWithClearFeed &&
        vcl::Dialogs::MessageDlg(StringTable->GetMsgConfirmEndLot(), vcl::mtConfirmation,
                                 {vcl::mbYes, vcl::mbNo}, 0) != vcl::mrYes)
        return;

    btnEndLot->setEnabled(false);
    bool clearFeeding = false;  // the remembered answer
    bool sent = false;
    if (!g.LotEndClearFeedingOption) {
        sent = PCPLC->SendEndLotCommand(true);
    } else if (g.AutomatedEndLotWithClearFeed) {
        clearFeeding = true;
        sent = PCPLC->SendEndLotCommand(false);
    } else {
        clearFeeding = vcl::Dialogs::MessageBox(StringTable->GetMsgConfirmClearFeedingTrack(),
                                                "Machine EndLot - Clear Feeding Track?",
                                                vcl::MB_YESNO) == vcl::IDYES;
        sent = PCPLC->SendEndLotCommand(!clearFeeding);
    }
    // A soft PLC that did not take "LE" (its box has said so) would run the lot on as an
    // ordinary run: the machine stays, the lot as it was, and the operator ends it again.
    if (!sent) {
        btnEndLot->setEnabled(true);
        return;
    }
    if (PLCHYBDB && PLCHYBDB->Activated && PLCHYBDB->ForceAbortLot) HybAbortLotEnded = true;
    if (ReelRemovalForcesAbort()) ReelRemovalAbortLotEnded = true;
    // The machine runs to clear itself; a refusal reports as the Auto Run button's does.
    btnAutoRunClick(Sender);
    if ((!g.LotEndClearFeedingOption || !clearFeeding) && g.LotEndTriggerSLEndLot && ThreadMain)
        ThreadMain->RequestPrerun();
    btnEndLot->setEnabled(true);
}

// ---- The worker thread's run displays ----

void TfrmMainForm::BindRunControls()
{
    if (!ThreadMain) return;
    TRunControls& c = ThreadMain->RunControls;
    c.btnStopRun = btnStopRun;
    c.btnAutoRun = btnAutoRun;
    c.btnCycleRun = btnCycleRun;
    c.labelMachineStatus = labelMachineStatus;
}

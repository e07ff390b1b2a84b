// The variant main window's hooks; its refusals go to the error window as program error 1676 or
// TCP/IP error 1677.
#include "app/MainFormBinding.h"

#include "app/ErrorMsgBinding.h"
#include "app/HandheldScanBinding.h"
#include "app/MachineDataSetupBinding.h"
#include "app/MainForm.h"
#include "app/primary/TestHooks.h"
#include "app/FormShells.h"
#include "links/scan/QAResultForm.h"
#include "links/tester/Tester.h"
#include "model/LotCombine.h"
#include "ui/lot/StartLot.h"
#include "ui/manual/ManualMode.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/Password.h"
#include "links/scan/Scanner.h"
#include "plc/StartUpOwed.h"
#include "secsgem/SecsGemClient.h"
#include "secsgem/SecsGemForm.h"

namespace {

TSecsGemTHDataClientTCPIP* SecsGemClient() { return frmSECSGEM ? frmSECSGEM->Client() : nullptr; }

// The error window's posting, without alarm or stop request; traced for the system tests.
void Post(const char* numberAndSource, const AnsiString& text, bool tcpIp)
{
    if (tcpIp)
        PostTcpIpErrorToWindow(text, "", false, false);
    else
        PostProgramErrorToWindow(text, "", false, false);
    starttest::Trace(AnsiString("posted ") + numberAndSource + text);
}

AnsiString Caption(vcl::TLabel* TfrmMainForm::*label)
{
    return frmMainForm && frmMainForm->*label ? (frmMainForm->*label)->Caption() : AnsiString();
}

// A tape station's label caption, empty without the window.
AnsiString TapeCaption(tapepanels::Texts TfrmMainForm::*labels, int station)
{
    return frmMainForm ? tapepanels::Caption(frmMainForm->*labels, station) : AnsiString();
}

void SetTapeCaption(tapepanels::Texts TfrmMainForm::*labels, int station, const AnsiString& text)
{
    if (!frmMainForm || station < 1 || station > 6) return;
    if (vcl::TStaticText* label = (frmMainForm->*labels)[size_t(station - 1)])
        label->setCaption(text);
}

}  // namespace

int MainWindowMachineType() { return frmMainForm ? frmMainForm->MachineType.load() : 0; }

void BindMainWindow()
{
    TSecsGemLinks& l = TfrmSECSGEM::Wiring().Links;
    l.SetLotActive = [](bool active) {
        if (frmMainForm) frmMainForm->SetLotActive(active);
    };
    l.MachineStatusCaption = [] { return Caption(&TfrmMainForm::labelMachineStatus); };
    l.BowlStatusCaption = [] { return Caption(&TfrmMainForm::labelBowlStatus); };
    // The reel's required quantity, which the reel's completion compares with its taped count.
    l.RequiredQuantityCaption = [](int tape) {
        return TapeCaption(&TfrmMainForm::lblTapeQty, tape);
    };
    // The login dialog. This program keeps no customer number (the machine's registry holds its
    // type, status and lot flag instead), so "Change" is offered to every user.
    TfrmPassword::TLinks& login = TfrmPassword::Links;
    login.CustomerID = [] { return 0; };
    login.SystemPasswordLevel = [] {
        return frmMainForm ? frmMainForm->mnuSystemPassword->Tag() : 8;
    };
    login.SetLoginState = [](bool loggedIn, std::int16_t level, const AnsiString& staffId,
                             const AnsiString& name) {
        if (frmMainForm) frmMainForm->SetLoginState(loggedIn, level, staffId, name);
    };
    login.ApplyAccessLevel = [] {
        if (frmMainForm) frmMainForm->ApplyAccessLevel();
    };
    // The tester form appends its feature tags at its creation, after the main window's.
    TfrmTester::ProgramLinks().AppendFeatureText = [](const AnsiString& tags) {
        if (frmMainForm) frmMainForm->FeatureTags += tags;
    };
}

void FinishMainWindow()
{
    if (!frmMainForm) return;
    BindHandheldScans(frmMainForm->BinScans.Links);
    frmMainForm->PostProgramError = [](const AnsiString& text) {
        Post("1676 : Kavron : ", text, false);
    };
    frmMainForm->PostTcpIpError = [](const AnsiString& text) {
        Post("1677 : TcpIp : ", text, true);
    };
    if (frmQAResultForm) {
        frmQAResultForm->Links.AutoRun = [](vcl::TObject* sender) {
            if (frmMainForm) frmMainForm->btnAutoRunClick(sender);
        };
        frmQAResultForm->Links.SetTapedQtyLabel = [](int station, const AnsiString& text) {
            SetTapeCaption(&TfrmMainForm::lblTapeQtyTaped, station, text);
        };
    }
    if (frmScanner) {
        frmScanner->Links.MainWindowClosing = [] { return frmMainForm && frmMainForm->Closing; };
        frmScanner->Links.RequiredQuantity = [](int station) {
            return TapeCaption(&TfrmMainForm::lblTapeQty, station);
        };
    }
    if (frmStartLot) {
        TStartLotFormLinks& l = frmStartLot->Links;
        l.SetLotActive = [](bool active) {
            if (frmMainForm) frmMainForm->SetLotActive(active);
        };
        l.ClearEndLotRunActive = [] {
            if (frmMainForm) frmMainForm->EndLotRun = false;
        };
        // The lot the window shows is the one the end of the lot reports on.
        l.ShowMainFormLot = [](const AnsiString& chipType, const AnsiString& timeStamp,
                               const AnsiString& lotNo) {
            if (frmMainForm) frmMainForm->ShowLot(chipType, timeStamp, lotNo);
        };
        l.ReportLotNo = [] {
            return frmMainForm ? frmMainForm->txtLotNo->Caption() : AnsiString();
        };
        l.ParseReportTemplate = [](const std::vector<AnsiString>& lines) {
            return frmMainForm ? frmMainForm->ParseReportTemplate(lines) : lines;
        };
        l.SetOptionTags = [](const AnsiString& testMode, const AnsiString& split,
                             const AnsiString& xte) {
            if (!frmMainForm) return;
            frmMainForm->TestModeTag = testMode;
            frmMainForm->SplitTag = split;
            frmMainForm->CrossTag = xte;
        };
    }
    if (frmModuleSetupForm)
        frmModuleSetupForm->Links.SaveMachineType = [](int type) {
            if (!frmMainForm) return;
            frmMainForm->MachineType = type;
            frmMainForm->SaveMachineState();
        };
    if (frmManualMode) {
        frmManualMode->Links.UncheckMenuItem = [] {
            if (frmMainForm) frmMainForm->mnuOnlineManual->setChecked(false);
        };
        frmManualMode->Links.SetStatusText = [](const AnsiString& text) {
            if (frmMainForm) frmMainForm->SetProgramMessage(text);
        };
        // The tape left after a reel abort.
        frmManualMode->Links.ShowTapeLength = [](int station, const AnsiString& text) {
            SetTapeCaption(&TfrmMainForm::lblTapeLengthTS, station, text);
        };
    }
    if (frmLotCombine) frmLotCombine->Links.MachineType = MainWindowMachineType;
}

void BindMainWindowHost(TMainThreadHost& host)
{
    host.MachineType = MainWindowMachineType;
    host.SecsGemActivated = [] { return SecsGemClient() && SecsGemClient()->Activate; };
    host.SecsGemConnected = [] { return SecsGemClient() && SecsGemClient()->Connected; };
    host.SendMachineStatusEvent = [](short status, short previous) {
        if (TSecsGemTHDataClientTCPIP* c = SecsGemClient())
            c->SendMachineStatusEvent(std::uint16_t(status), std::uint16_t(previous));
    };
    host.StoredMachineStatus = [] { return frmMainForm ? frmMainForm->MachineStatus : short(0); };
    host.SetMachineStatus = [](short status) {
        if (frmMainForm) frmMainForm->SetMachineStatus(status);
    };
    // The tape targets: a station's panel red after a failed reel scan stops the run; a
    // station's reel reaching its scan window presses its tape button.
    host.TapePanelRed = [](int station) {
        return frmMainForm && station >= 1 && station <= 6 &&
               frmMainForm->pnlTape[size_t(station - 1)]->Color() == vcl::clRed;
    };
    host.TapeScannerReady = [](int station) {
        return frmMainForm && frmMainForm->TapeScannerReady(station);
    };
    host.TriggerTapeStationScan = [](int station, uint32_t) {
        if (frmMainForm) frmMainForm->TapeButtonClick(station);
    };
    host.StartLot = [] {
        if (frmMainForm) frmMainForm->mnuStartLotClick(frmMainForm);
    };
}

TPlcInitSteps VariantPlcInitSteps()
{
    TPlcInitSteps s;
    s.ApplyTestStationFlags = [] {
        if (frmModuleSetupForm) frmModuleSetupForm->ApplyTestStationFlags();
    };
    s.ApplyModuleFlags = [] {
        if (frmModuleSetupForm) frmModuleSetupForm->ApplyModuleFlags();
    };
    s.UpdateTestStationControls = [] {
        if (frmManualMode) frmManualMode->UpdateTestStationControls();
    };
    s.UpdateModuleControls = [] {
        if (frmManualMode) frmManualMode->UpdateModuleControls();
    };
    BindMachineDataInitSteps(s);
    // The start-up transfers a start beside a link that was down still owes.
    s.SendOwedModelWords = [] { return plcstartup::SendOwed(); };
    s.OweModelWordsAgain = [] { plcstartup::OweAgain(); };
    return s;
}

// The variant program's entry point: one instance per machine, only beside a running soft PLC;
// then its 68 forms and data modules are made in their fixed order, the splash screen's bar is
// advanced, the main window's ready flag is set and the message loop runs. The master timer runs
// from the main window's creation; its ticks do nothing until the ready flag is set.
#include "app/BinDisplayBinding.h"
#include "app/DetapeBinding.h"
#include "app/EndLotBinding.h"
#include "app/ErrHistoryBinding.h"
#include "app/ErrorMsgBinding.h"
#include "app/ExchangeBinding.h"
#include "app/FormShells.h"
#include "app/HostLinkBinding.h"
#include "app/LotDialogsBinding.h"
#include "app/MachineDataSetupBinding.h"
#include "app/MachineLogBinding.h"
#include "app/ManualModeBinding.h"
#include "app/ModuleSetupBinding.h"
#include "app/PLCUserSettingsBinding.h"
#include "app/MainForm.h"
#include "app/MainFormBinding.h"
#include "app/QmHostBinding.h"
#include "app/ReelDialogBinding.h"
#include "app/RemoteLotBinding.h"
#include "app/RestBinding.h"
#include "app/ScannerBinding.h"
#include "app/SecsGemBinding.h"
#include "app/StartLotBinding.h"
#include "app/SystemSetupBinding.h"
#include "app/TapeMotorBinding.h"
#include "app/TemperatureBinding.h"
#include "app/TesterBinding.h"
#include "app/VarianceCountBinding.h"
#include "app/VisionTcpBinding.h"
#include "app/bindings/HookCensus.h"
#include "links/tester/Tester.h"
#include "app/primary/TestHooks.h"
#include "app/primary/ProgramStart.h"
#include "secsgem/SecsGemForm.h"

namespace {

#define MAIN(T, pointer) programstart::Form<T, pointer>(#T, #pointer),
#define SPLASH(T, pointer) programstart::Form<T, pointer>(#T, #pointer),
#define FORM(T, pointer) programstart::Form<T, pointer>(#T, #pointer),
#define BUILT(T, pointer) programstart::Form<T, pointer>(#T, #pointer),
#define DATA_MODULE(T, pointer) programstart::DataModule<T, pointer>(#T, #pointer),
#define BUILT_MODULE(T, pointer) programstart::DataModule<T, pointer>(#T, #pointer),
const programstart::Creation kCreations[] = {
#include "app/FormList.def"
};
#undef MAIN
#undef SPLASH
#undef FORM
#undef BUILT
#undef DATA_MODULE
#undef BUILT_MODULE

// The two link rows as drawn: each panel's text and colour, "|" between panels, " / " between
// the rows.
AnsiString LinkRowsText()
{
    const auto colour = [](vcl::TColor c) {
        return c == vcl::clGreen   ? "green"
               : c == vcl::clRed   ? "red"
               : c == vcl::clBlack ? "black"
                                   : "text";
    };
    AnsiString out;
    for (vcl::TStatusBar* bar : {frmMainForm->barMainStatusBar2, frmMainForm->barMainStatusBar3}) {
        if (!out.empty()) out += " / ";
        for (int i = 0; i < bar->Panels()->Count(); ++i) {
            const vcl::TStatusPanel* p = bar->Panels()->Items(i);
            out += (i ? "|" : "") + p->Text() + "=" + colour(p->FontColor());
        }
    }
    return out;
}

// The trace of the master timer's first tick, and of each tick that changed the status bar's
// cycle figures, its program message or the link rows, for the system tests.
void TraceTicks()
{
    if (!starttest::Tracing()) return;
    vcl::TNotifyEvent original = frmMainForm->sysMasterTimer->OnTimer;
    frmMainForm->sysMasterTimer->OnTimer = [original, first = true, shown = AnsiString(),
                                            linksShown = AnsiString(), messageShown = AnsiString()](
                                               vcl::TObject* sender) mutable {
        if (original) original(sender);
        vcl::TStatusPanels& p = *frmMainForm->barMainStatusBar->Panels();
        if (first)
            starttest::Trace(AnsiString("tick ready=") +
                             (frmMainForm->MasterTimerArmed ? "1" : "0") +
                             " uph=" + p.Items(2)->Text() + " title=" + vcl::Application->Title());
        first = false;
        const AnsiString figures =
            p.Items(2)->Text() + " " + p.Items(3)->Text() + " " + p.Items(4)->Text();
        if (figures != shown) starttest::Trace("status " + figures);
        shown = figures;
        const AnsiString message = p.Items(1)->Text();
        if (message != messageShown) starttest::Trace("message " + message);
        messageShown = message;
        const AnsiString links = LinkRowsText();
        if (links != linksShown) starttest::Trace("links " + links);
        linksShown = links;
    };
}

void Run()
{
    vcl::Application->Initialize();
    vcl::Application->setTitle(programstart::kTitle);
    BindSecsGem();
    BindErrorWindow();
    BindSecsGemEndLot(TfrmSECSGEM::Wiring().Links);
    BindRemoteLot(QmHostLink, [](const AnsiString& source) {
        if (!frmTester || !frmTester->QMLink) return false;
        frmTester->IssueTcpDadudoCommand(source);
        return true;
    });
    BindSecsGemSettings(TfrmSECSGEM::Wiring().Links, ExchangeUserSettings, StartLotPackageType);
    BindTemperatureLog();
    BindTapeMotors();
    BindHourlyStats();
    BindMachineLogs();
    BindVisionTcp();
    BindErrHistory();
    BindSystemLog(ProgramSettings, [] { return frmMainForm && frmMainForm->Closing; });
    BindTesterForm();
    BindHostLinkWindow();
    BindVarianceCount();
    BindMainWindow();
    PrepareBinDisplay();
    BindMachineDataSetup();
    programstart::CreateForms(kCreations);
    StartVisionTcp();
    StartScanner();
    frmFlash->ProgressBar1->StepBy(5);
    FinishTesterForm();
    BindDetapeWindow();
    MakeModuleSetupOwners();
    BindLotDialogs();
    BindStartLot();
    BindMachineDataSetupUsers();
    BindReelDialog();
    BindModuleSetup();
    BindPLCUserSettings();
    BindSystemSetup();
    BindEndLot();
    BindHostLinkLotSteps();
    BindManualMode();
    BindBinDisplay();
    FinishMainWindow();
    // The system test compares what the wiring left unbound with the list of hooks still to come.
    if (starttest::Tracing())
        for (const HookState& hook : HookCensus())
            starttest::Trace(AnsiString(hook.bound ? "census " : "unbound ") + hook.name.c_str());
    TraceTicks();
    frmMainForm->MasterTimerArmed = true;
    programstart::RunMessageLoop();
}

}  // namespace

int main(int argc, char** argv) { return programstart::Main(argc, argv, Run); }

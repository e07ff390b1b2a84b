// The primary program's entry point: one instance per machine, only beside a running soft PLC;
// then every form of the program is created in its fixed order under the splash screen, the
// main window's master timer is armed and the message loop runs until the main window closes.
#include "app/primary/OperatorHook.h"
#include "app/primary/TestHooks.h"
#include "core/AppControl.h"
#include "core/Base.h"
#include "core/ShowException.h"
#include "dblink/BinSlip.h"
#include "dblink/BinSlipBinMapping.h"
#include "dblink/ReprintBinSlipLabel.h"
#include "dblink/SqlServerManager.h"
#include "hostlink/Orvonet.h"
#include "hostlink/OrvonetDebugger.h"
#include "hostlink/OrvonetOnline.h"
#include "hostlink/SelectMultipleDB.h"
#include "lifespan/EditLifespanLabel.h"
#include "lifespan/LifespanCounter.h"
#include "lifespan/ResetLifespanRemark.h"
#include "links/scan/Barcode.h"
#include "links/scan/DetapeForm.h"
#include "links/scan/LotHeader.h"
#include "links/scan/QAResultForm.h"
#include "links/scan/Scanner.h"
#include "links/tester/QMAlert.h"
#include "links/tester/StatusIndication.h"
#include "links/tester/Tester.h"
#include "links/tester/TesterLotWindows.h"
#include "app/bindings/TesterProgramBindings.h"
#include "app/bindings/VisionProgramBindings.h"
#include "app/bindings/CreateNewLotBindings.h"
#include "app/bindings/EndLotBindings.h"
#include "app/bindings/HighYieldBindings.h"
#include "app/bindings/HookCensus.h"
#include "app/bindings/ProgramWiring.h"
#include "ui/lot/EndLot.h"
#include "app/bindings/MachineDataBinding.h"
#include "app/bindings/TapeProgramBindings.h"
#include "links/vision/TestBinSummaryLog.h"
#include "links/vision/Vision.h"
#include "links/vision/VisionBinSummaryLog.h"
#include "model/CodeTable.h"
#include "model/CreateNewLot.h"
#include "hostlink/DualLotSelection.h"
#include "model/FlexiBinForm.h"
#include "model/LotCombine.h"
#include "model/LotCtrl.h"
#include "model/MessageBox.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "reports/MachineStats.h"
#include "reports/ReportGenerate.h"
#include "reports/VarianceCount.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/lot/AliasMapping.h"
#include "ui/lot/BinDef.h"
#include "model/DMChip.h"
#include "ui/lot/LimitSetting.h"
#include "ui/lot/ProductDirectory.h"
#include "ui/lot/ReelSetup.h"
#include "ui/lot/Shift.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/ViewBinSetting.h"
#include "ui/main/AddErrorMsg.h"
#include "ui/main/DMErrorMsg.h"
#include "ui/main/EditCategory.h"
#include "ui/main/EditErrorMsg.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/ErrorReview.h"
#include "ui/main/Flash.h"
#include "ui/main/MainForm.h"
#include "ui/main/PrintBin.h"
#include "ui/main/SystemLog.h"
#include "ui/main/MainFormDevices.h"
#include "ui/manual/ManualMode.h"
#include "ui/manual/ModuleTimerForm.h"
#include "ui/manual/PLCDBList.h"
#include "ui/manual/PLCIOCtrl.h"
#include "ui/setup/AboutBox.h"
#include "ui/setup/ApplicationAccessLevel.h"
#include "ui/setup/ConfirmSelection.h"
#include "ui/setup/EditPassword.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/MultiBinModuleSetup.h"
#include "ui/setup/OtherRejectBinMapQM.h"
#include "ui/setup/PLCUserSettings.h"
#include "ui/setup/Password.h"
#include "ui/setup/PasswordDlgChange.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/VisionRejectBinMap.h"
#include "core/MachineModeSelection.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* kMutexName = "KAVRON";
constexpr const char* kSoftPlcProcess = "plc416.exe";
constexpr const char* kTitle = "KAVRON for TS Version 5";
constexpr const char* kAlreadyRunning =
    "Another KAVRON is detected running!!\nOnly single KAVRON is allowed !";
constexpr const char* kSoftPlcMissing =
    "SoftSPS PLC is not running !\r\nPlease start PLC software first before run KAVRON !";

constexpr const char* kSettingsCaption = "Settings";

// A store that cannot be written still gives this run its settings; the operator must know that
// what is changed now will not be there at the next start.
void ShowSettingsStoreProblem()
{
    const registry::Store::Status status = registry::Store::CurrentStatus();
    switch (status.mode) {
        case registry::Store::Mode::ReadWrite:
            return;
        case registry::Store::Mode::ReadOnly:
            vcl::Dialogs::MessageBox("Settings cannot be saved: " + status.reason +
                                         ".\r\nChanges made now are lost when KAVRON ends !",
                                     kSettingsCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
            return;
        case registry::Store::Mode::MemoryOnly:
            vcl::Dialogs::MessageBox("Settings cannot be read from " + registry::Store::FileName() +
                                         ": " + status.reason +
                                         ".\r\nKAVRON runs on its default settings and cannot "
                                         "save them !",
                                     kSettingsCaption, vcl::MB_OK | vcl::MB_ICONERROR);
            return;
    }
}

// A sealed password that does not open (the machine key deleted, replaced or damaged) is not
// lost silently: the operator learns which one must be entered again.
void ShowSealedSecretProblems()
{
    if (!frmMainForm) return;
    const std::pair<const char*, const CSqlServerManager*> links[] = {
        {"recipe management", frmMainForm->SqlServerManager.get()},
        {"bin slip",
         frmMainForm->BinSlipFeature ? &frmMainForm->BinSlipFeature->SqlServer() : nullptr},
    };
    for (const auto& [what, link] : links) {
        if (!link || link->PasswordProblem().empty()) continue;
        vcl::Dialogs::MessageBox(AnsiString("The SQL Server password of the ") + what +
                                     " link cannot be read: " + link->PasswordProblem() +
                                     "\r\nEnter it again in the Module Setup !",
                                 kSettingsCaption, vcl::MB_OK | vcl::MB_ICONWARNING);
    }
}

// One creation of the start: the class made and the global pointer it lands in.
struct Creation {
    const char* className;
    const char* pointerName;
    void (*create)();
    vcl::TComponent* (*made)();
};

template <class T, T*& pointer>
Creation Form(const char* className, const char* pointerName)
{
    return {className, pointerName, [] { vcl::Application->CreateForm(pointer); },
            []() -> vcl::TComponent* { return pointer; }};
}

// Data modules hold no window: they are components the application owns.
template <class T, T*& pointer>
Creation DataModule(const char* className, const char* pointerName)
{
    return {className, pointerName, [] { pointer = new T(vcl::Application); },
            []() -> vcl::TComponent* { return pointer; }};
}

#define FORM(T, pointer) Form<T, pointer>(#T, #pointer)
#define DATA_MODULE(T, pointer) DataModule<T, pointer>(#T, #pointer)

// Every form and data module of the program, in the order they are made. The main window comes
// first (it builds what the others rely on), the tester window fifth (the bin and lot model).
const Creation kCreations[] = {
    FORM(TfrmMainForm, frmMainForm),
    FORM(TfrmFlash, frmFlash),
    FORM(TfrmSelectMultipleDB, frmSelectMultipleDB),
    FORM(TfrmDualLotSelection, frmDualLotSelection),
    FORM(TfrmTester, frmTester),
    FORM(TTfrmOrvonetOnline, TfrmOrvonetOnline),
    FORM(TfrmOrvonet, frmOrvonet),
    DATA_MODULE(TclsDMErrorMsg, clsDMErrorMsg),
    DATA_MODULE(TclsDMChip, clsDMChip),
    FORM(TfrmLotCtrl, frmLotCtrl),
    FORM(TfrmAboutBox, frmAboutBox),
    FORM(TfrmBarcode, frmBarcode),
    FORM(TfrmBinDef, frmBinDef),
    FORM(TfrmConfirmSelection, frmConfirmSelection),
    FORM(TfrmEditErrorMsg, frmEditErrorMsg),
    FORM(TfrmEditPassword, frmEditPassword),
    FORM(TfrmPassword, frmPassword),
    FORM(TfrmLotHeader, frmLotHeader),
    FORM(TfrmPasswordDlgChange, frmPasswordDlgChange),
    FORM(TfrmProductDirectory, frmProductDirectory),
    FORM(TfrmReelSetup, frmReelSetup),
    FORM(TfrmShift, frmShift),
    FORM(TfrmStartLot, frmStartLot),
    FORM(TfrmSystemSetupForm, frmSystemSetupForm),
    FORM(TfrmMachineDataSetup, frmMachineDataSetup),
    FORM(TfrmErrorMsg, frmErrorMsg),
    FORM(TfrmManualMode, frmManualMode),
    FORM(TfrmErrHistory, frmErrHistory),
    FORM(TfrmScanner, frmScanner),
    FORM(TTfrmVarianceCount, TfrmVarianceCount),
    FORM(TfrmViewBinSetting, frmViewBinSetting),
    FORM(TfrmQAResultForm, frmQAResultForm),
    FORM(TfrmDisplayBinsQty, frmDisplayBinsQty),
    FORM(TfrmCreateNewLot, frmCreateNewLot),
    FORM(TfrmLimitSetting, frmLimitSetting),
    FORM(TTfrmPrintBin, TfrmPrintBin),
    FORM(TfrmModuleSetupForm, frmModuleSetupForm),
    FORM(TfrmPLCIOCtrl, frmPLCIOCtrl),
    FORM(TTfrmEditCategory, TfrmEditCategory),
    FORM(TTfrmAddErrorMsg, TfrmAddErrorMsg),
    FORM(TfrmErrorReview, frmErrorReview),
    FORM(TfrmAliasMapping, frmAliasMapping),
    FORM(TfrmVision, frmVision),
    FORM(TfrmOrvonetDebugger, frmOrvonetDebugger),
    FORM(TfrmPLCDBList, frmPLCDBList),
    FORM(TfrmLotCombine, frmLotCombine),
    FORM(TfrmPLCUserSettings, frmPLCUserSettings),
    FORM(TfrmFlexiBin, frmFlexiBin),
    FORM(TfrmReassignBin, frmReassignBin),
    FORM(TfrmQMAlert, frmQMAlert),
    FORM(TfrmMachineStats, frmMachineStats),
    FORM(TfrmReportGenerate, frmReportGenerate),
    FORM(TfrmCodeTable, frmCodeTable),
    FORM(TfrmReassignBinR61AB, frmReassignBinR61AB),
    FORM(TfrmSystemLog, frmSystemLog),
    FORM(TfrmModuleTimer, frmModuleTimer),
    FORM(TfrmDetape, frmDetape),
    FORM(TfrmMessageBox, frmMessageBox),
    FORM(TfrmOtherRejectBinMapQM, frmOtherRejectBinMapQM),
    FORM(TfrmVisionRejectBinMap, frmVisionRejectBinMap),
    FORM(TfrmMachineModeSelection, frmMachineModeSelection),
    FORM(TfrmStatusIndication, frmStatusIndication),
    FORM(TfrmTestBinSummaryLog, frmTestBinSummaryLog),
    FORM(TfrmApplicationAccessLevel, frmApplicationAccessLevel),
    FORM(TfrmVisionBinSummaryLog, frmVisionBinSummaryLog),
    FORM(TfrmLifespanCounter, frmLifespanCounter),
    FORM(TfrmEditLifespanLabel, frmEditLifespanLabel),
    FORM(TfrmResetLifespanRemark, frmResetLifespanRemark),
    FORM(TfrmMultiBinModuleSetup, frmMultiBinModuleSetup),
    FORM(TfrmBinSlipBinMapping, frmBinSlipBinMapping),
    FORM(TfrmReprintBinSlipLabel, frmReprintBinSlipLabel),
};

#undef FORM
#undef DATA_MODULE

void CreateForms()
{
    const int failing = starttest::FailingCreation();
    int n = 0;
    for (const Creation& c : kCreations) {
        ++n;
        if (n == failing)
            throw Exception(AnsiString("Test hook: creating ") + c.className + " failed");
        c.create();
        vcl::TComponent* made = c.made();
        if (auto* form = dynamic_cast<vcl::TForm*>(made)) starttest::WriteFormTable(*form);
        // The pointer is named after the form object; a form named otherwise is traced so.
        const AnsiString name = made ? made->Name() : AnsiString();
        starttest::Trace("created " + IntToStr(n) + " " + c.className + " " + c.pointerName +
                         (name == c.pointerName ? AnsiString() : " name=" + name));
    }
}

// SIGTERM and SIGINT end the program as closing the application does, so that the forms are
// freed and the settings store is written; the handler only wakes the GUI thread.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &byte, 1);
}

std::unique_ptr<QSocketNotifier> EndOnSignals()
{
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    auto notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
        char buffer[16];
        while (read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        vcl::Application->Terminate();
    });
    return notifier;
}

// KAVRON_RUN_SECONDS=N ends the program by itself N seconds after its message loop has started
// (0: as soon as it runs), for the demo and the system tests.
std::unique_ptr<vcl::TTimer> EndAfterRunTime()
{
    const char* value = std::getenv("KAVRON_RUN_SECONDS");
    if (!value || !*value) return nullptr;
    char* end = nullptr;
    const long seconds = std::strtol(value, &end, 10);
    if (*end != '\0' || seconds < 0 || seconds > 24L * 3600) {
        std::fprintf(stderr,
                     "halbreck: KAVRON_RUN_SECONDS must be a whole number of seconds from 0 to "
                     "86400, not \"%s\"; running until closed\n",
                     value);
        return nullptr;
    }
    auto timer = std::make_unique<vcl::TTimer>(nullptr);
    timer->setInterval(seconds > 0 ? unsigned(seconds * 1000) : 1u);
    timer->OnTimer = [](vcl::TObject*) { vcl::Application->Terminate(); };
    return timer;
}

// The trace of the master timer's first tick, for the system tests.
void TraceFirstTick()
{
    if (!starttest::Tracing()) return;
    vcl::TNotifyEvent original = frmMainForm->sysMasterTimer->OnTimer;
    frmMainForm->sysMasterTimer->OnTimer = [original, first = true](vcl::TObject* sender) mutable {
        if (first) {
            first = false;
            starttest::Trace(
                AnsiString("tick StartUpDone=") + (frmMainForm->MasterTimerArmed ? "1" : "0") +
                " main=" + (frmMainForm->Showing() ? "1" : "0") +
                " flash=" + (frmFlash && frmFlash->Showing() ? "1" : "0") +
                " title=" + vcl::Application->Title() + " caption=" + frmMainForm->Caption());
        }
        if (original) original(sender);
    };
}

void Run()
{
    vcl::Application->Initialize();
    vcl::Application->setTitle(kTitle);
    // The forms' reach into the program, before the first form is made.
    BindProgramWiring();
    CreateForms();
    ShowSealedSecretProblems();
    // The lot windows made after the tester form reach its model once both exist.
    if (frmTester) BindLotWindows(*frmTester);
    // The tester form's QM-host handlers reach the other windows once they all exist.
    if (frmTester) BindTesterProgramLinks(*frmTester);
    // The vision window's sequences reach the main window, the tester form and the error window.
    if (frmVision) BindVisionProgramLinks(*frmVision);
    // The manual-mode window reaches the main window's blocks and the other windows.
    BindManualModeWindow();
    // The lot start form's end of lot reaches the QM host, vision, loggers and logs.
    if (frmStartLot) BindEndLotLinks(*frmStartLot);
    // A new lot starts the high-yield result mapping afresh.
    if (frmStartLot) BindHighYieldMapping(*frmStartLot);
    // A scanner load opens the tape reel setup dialog in load-from-label mode.
    if (frmStartLot) BindScannerLoadLotStart(*frmStartLot);
    if (frmTester) BindStartLotHostLinks(*frmTester);
    if (frmCreateNewLot) BindCreateNewLotLinks(*frmCreateNewLot);
    BindMCResultChoice();
    // The machine statistics hear the error window and run on the statistics window's clock.
    BindMachineData();
    // The tape stations' QA dialog, the handheld bin scanner and the detape window.
    BindTapeProgramLinks();
    // The system test compares what the wiring left unbound with the list of hooks still to come.
    if (starttest::Tracing())
        for (const HookState& hook : HookCensus())
            starttest::Trace(AnsiString(hook.bound ? "census " : "unbound ") + hook.name.c_str());
    frmFlash->ProgressBar1->StepBy(5);
    frmMainForm->MasterTimerArmed = true;
    frmMainForm->sysMasterTimer->setEnabled(true);
    TraceFirstTick();
    for (const AnsiString& line : starttest::AuditLines()) frmSystemLog->AddLogLine(line);
    const std::unique_ptr<vcl::TTimer> runTime = EndAfterRunTime();
    const std::unique_ptr<starttest::OperatorHook> operatorHook = starttest::StartOperatorHook();
    starttest::Trace("run");
    vcl::Application->Run();
    starttest::Trace("end");
}

}  // namespace

int main(int argc, char** argv)
{
    starttest::InstallProcessHooks();
    const std::unique_ptr<vcl::DialogBackend> recorder = starttest::MakeDialogRecorder();
    QApplication app(argc, argv);
    // The program's own name, whichever build of it runs (the boxes before the title is set
    // carry it).
    QCoreApplication::setApplicationName("halbreck");
    const std::unique_ptr<QSocketNotifier> signalNotifier = EndOnSignals();

    auto appControl = std::make_unique<CAppControl>(kMutexName);
    if (appControl->AlreadyRunning) {
        AnsiString text = kAlreadyRunning;
        if (!appControl->LockError.empty())
            text += "\nThe single-instance lock cannot be taken: " + appControl->LockError + " !";
        vcl::ShowMessage(text);
        vcl::Application->Terminate();
        return 0;
    }
    if (!CAppControl::IsProcessRunning(kSoftPlcProcess)) {
        vcl::Dialogs::MessageBox(kSoftPlcMissing, "KAVRON", vcl::MB_OK | vcl::MB_ICONERROR);
        vcl::Application->Terminate();
        return 0;
    }

    ShowSettingsStoreProblem();
    try {
        Run();
    } catch (...) {
        // A failing creation stops the remaining ones; the loop is not entered.
        const AnsiString message = CurrentExceptionMessage();
        vcl::Dialogs::MessageBox("excePTION", "KAVRON", vcl::MB_OK);
        ShowException(message);
    }

    // The forms go and the settings store is written while this is still the only instance.
    vcl::Application->DestroyComponents();
    registry::Store::Flush();
    appControl.reset();
    return 0;
}

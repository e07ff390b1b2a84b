// The primary program's entry point: one instance per machine, only beside a running soft PLC;
// then every form of the program is created in its fixed order under the splash screen, the
// main window's master timer is armed and the message loop runs until the main window closes.
#include "app/primary/OperatorHook.h"
#include "app/primary/TestHooks.h"
#include "app/primary/ProgramStart.h"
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
#include "app/bindings/ScannerBinding.h"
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
#include "plc/PCPLC.h"
#include "reports/MachineData.h"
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

constexpr const char* kSettingsCaption = "Settings";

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

#define FORM(T, pointer) programstart::Form<T, pointer>(#T, #pointer)
#define DATA_MODULE(T, pointer) programstart::DataModule<T, pointer>(#T, #pointer)

// Every form and data module of the program, in the order they are made. The main window comes
// first (it builds what the others rely on), the tester window fifth (the bin and lot model).
const programstart::Creation kCreations[] = {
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

// DB59's counters go with DB3's into the link's copy, which a power cut leaves on disk; the
// variant keeps its totals durable in its own settings.
void KeepStatsCopyWithTheLinks()
{
    CMachineData* md = CMachineData::Existing();
    if (!md || !frmMainForm || !frmMainForm->PCPLC) return;
    md->KeepStatsCopy = [](unsigned long long generation, std::span<const int> addresses,
                           std::span<const std::uint32_t> counts) {
        if (frmMainForm && frmMainForm->PCPLC)
            frmMainForm->PCPLC->KeepCopiedCounts(59, generation, addresses, counts);
    };
}

void Run()
{
    vcl::Application->Initialize();
    vcl::Application->setTitle(programstart::kTitle);
    // The forms' reach into the program, before the first form is made.
    BindProgramWiring();
    programstart::CreateForms(kCreations);
    ShowSealedSecretProblems();
    // The lot windows made after the tester form reach its model once both exist.
    if (frmTester) BindLotWindows(*frmTester);
    // The tester form's QM-host handlers reach the other windows once they all exist.
    if (frmTester) BindTesterProgramLinks(*frmTester);
    // The vision window's sequences reach the main window, the tester form and the error window.
    if (frmVision) BindVisionProgramLinks(*frmVision);
    // The manual-mode window reaches the main window's blocks and the other windows.
    BindManualModeWindow();
    // The scanner window asks the user's level at every resize, whether or not a station's
    // scanner is set up: bound once here, not only when the devices open.
    if (frmScanner) BindScannerWindow(*frmScanner);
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
    KeepStatsCopyWithTheLinks();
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
    programstart::RunMessageLoop();
}

}  // namespace

int main(int argc, char** argv) { return programstart::Main(argc, argv, Run); }

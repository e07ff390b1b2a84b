// The manual-mode window's reach into the program, bound in one place: what the main window asks
// of it (the IXE port at the first showing, the station refreshers, the menu's port opening, the
// stepper reference's IXE reference, the PC interlock) and what it reaches of the other windows.
#include "app/bindings/ProgramWiring.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "lifespan/CounterLifeSpan.h"
#include "lifespan/LifespanCatalogue.h"
#include "lifespan/LifespanChecks.h"
#include "lifespan/LifespanCounter.h"
#include "links/scan/BarcodeGUI.h"
#include "links/scan/Scanner.h"
#include "links/tester/Tester.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/HighYieldBinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/VisionRejectBinSorter.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainFormDevices.h"
#include "ui/main/SystemLog.h"
#include "platform/registry/Registry.h"
#include "plc/PLCUnitIDCounter.h"
#include "ui/manual/ManualMode.h"
#include "ui/manual/ModuleTimer.h"
#include "ui/manual/ModuleTimerForm.h"
#include "ui/manual/PLCIOCtrl.h"
#include "sequence/CycleDisplay.h"
#include "ui/manual/Pellax.h"
#include "ui/setup/ModuleSetupForm.h"

static TLifespanChecks ProgramLifespanChecks();

void BindManualModeDevices(TMainFormDevices& d)
{
    d.OpenIXEPort = [] { return frmManualMode && frmManualMode->VComIXE->OpenConnection(); };
    d.SetIXEConnection = [] {
        if (frmManualMode) frmManualMode->VComIXE->SetConnection();
    };
    d.ShowIXEReferenceButton = [](bool visible) {
        if (frmManualMode) frmManualMode->btnReferenceTS->setVisible(visible);
    };
    d.UpdateTestStationControls = [] {
        if (frmManualMode) frmManualMode->UpdateTestStationControls();
    };
    d.UpdateModuleControls = [] {
        if (frmManualMode) frmManualMode->UpdateModuleControls();
    };
    d.UpdateTestClamperStatus = [] {
        if (frmManualMode) frmManualMode->UpdateTestClamperStatus();
    };
    d.LifespanActivated = [] {
        return frmMainForm && frmMainForm->CounterLifeSpan &&
               frmMainForm->CounterLifeSpan->Activated;
    };
    // The passes answer from the store's image, so each tick reads DB18 first: in advanced mode
    // the lifespan window's refresh (which shows all 62 counters and saves the group), in basic
    // mode the manual-mode pages'.
    d.RefreshLifespanCounters = [] {
        const bool advanced = frmMainForm && frmMainForm->GlobalVar &&
                              frmMainForm->GlobalVar->ActivateAdvancedLifespanCounter;
        if (advanced && frmLifespanCounter) {
            frmLifespanCounter->RefreshCounterDisplay();
            return;
        }
        if (frmMainForm && frmMainForm->CounterLifeSpan)
            frmMainForm->CounterLifeSpan->ReadCounters();
        if (frmManualMode) frmManualMode->RefreshLifeSpanCounters();
    };
    d.CheckLifespanWarnings = [] {
        if (frmMainForm && frmMainForm->GlobalVar)
            ProgramLifespanChecks().CheckLifespanWarnings(frmMainForm->GlobalVar->LifespanPercent);
    };
    // Basic mode's pass is the manual-mode pages' own; the advanced one covers all 62 counters.
    d.CheckLifespanLimits = [] {
        if (frmManualMode) frmManualMode->CheckLifeSpanLimits();
        if (frmMainForm && frmMainForm->GlobalVar &&
            frmMainForm->GlobalVar->ActivateAdvancedLifespanCounter)
            ProgramLifespanChecks().CheckLifespanLimits();
    };
    d.UpdateCriteriaLabels = [] {
        if (frmLifespanCounter) frmLifespanCounter->RefreshLifespanSlots();
    };
}

// The advanced lifespan passes over the main window's store and the lifespan window's list, daily
// log, counter labels and current-counter edits.
static TLifespanChecks ProgramLifespanChecks()
{
    TLifespanChecks c;
    c.Store = frmMainForm ? frmMainForm->CounterLifeSpan.get() : nullptr;
    c.List = frmLifespanCounter ? &frmLifespanCounter->LimitReach : nullptr;
    c.Log = frmLifespanCounter ? &frmLifespanCounter->DailyLog : nullptr;
    c.CounterLabel = [](const AnsiString& key) {
        return frmLifespanCounter ? frmLifespanCounter->GetCounterLabel(key, NameKindCheckBox)
                                  : AnsiString();
    };
    c.SetCounterColour = [](const AnsiString& edit, const AnsiString& colour) {
        if (frmLifespanCounter)
            frmLifespanCounter->SetCounterColour(edit, colour, NameKindCounterEdit);
    };
    c.PostLifespanWarning = [](const AnsiString& text) {
        if (frmErrorMsg) frmErrorMsg->PostLifespanWarning(text);
    };
    c.PostLifespanLimitError = [](const AnsiString& text) {
        if (frmErrorMsg) frmErrorMsg->PostLifespanLimitStop(text);
    };
    return c;
}

void BindManualModeWindow()
{
    if (frmErrorMsg && frmLifespanCounter)
        frmErrorMsg->Links.LifespanDailyLog = [](const AnsiString& line) {
            if (frmLifespanCounter) frmLifespanCounter->DailyLog.AppendDailyLog(line);
        };
    if (frmModuleTimer && frmMainForm) {
        // The one module-timer object of the run; its labels reach the registry only through the
        // window's Apply (its end saves nothing).
        static CModuleTimer timers;
        frmModuleTimer->Timers = &timers;
        frmModuleTimer->Global = frmMainForm->GlobalVar.get();
        // The main window has no test-mode mark yet: the calculator shows the normal machine.
        frmModuleTimer->Repaint = [](TfrmModuleTimer& form) {
            const TCycleDisplay* d = frmMainForm ? frmMainForm->CycleDisplay.get() : nullptr;
            if (d) form.ShowCycleFigures(*d);
        };
        frmModuleTimer->FormShow(frmModuleTimer);
    }
    if (frmPLCIOCtrl && frmMainForm) {
        frmPLCIOCtrl->PCPLC = frmMainForm->PCPLC.get();
        frmPLCIOCtrl->Global = frmMainForm->GlobalVar.get();
    }
    if (!frmManualMode || !frmMainForm) return;
    TfrmMainForm& main = *frmMainForm;
    TManualModeLinks l;
    // The tape stations in use ("ActivatedTS1" to "ActivatedTS6" of the DEFAULT group): no
    // start-up loader puts them in the settings object yet, so the window reads the values.
    l.StationInUse = [](int station) {
        try {
            TRegistry reg;
            reg.setRootKey(HKEY_CURRENT_USER);
            const AnsiString name = "ActivatedTS" + std::to_string(station);
            return reg.OpenKeyReadOnly("Software\\Orvo\\DEFAULT") && reg.ValueExists(name) &&
                   reg.ReadInteger(name) != 0;
        } catch (const std::exception&) {
            return false;
        }
    };
    l.Global = main.GlobalVar.get();
    l.PCPLC = main.PCPLC.get();
    l.CycleDisplay = []() -> const TCycleDisplay* {
        return frmMainForm ? frmMainForm->CycleDisplay.get() : nullptr;
    };
    l.Messages = main.StringTable.get();
    l.PLCTape = main.PLCTape.get();
    l.PLCUserSettings = main.PLCUserSettings.get();
    l.PLCReadDB53 = main.PLCReadDB53.get();
    l.PostProgramError = [](const AnsiString& text) {
        if (frmErrorMsg) frmErrorMsg->PostProgramError(text);
    };
    l.ReelProcessor = [](int station) -> CProcessBarcode* {
        return frmScanner ? frmScanner->Processor(station) : nullptr;
    };
    l.AddScannerLogLine = [](const AnsiString& line) {
        if (!frmScanner) return;
        frmScanner->txtREScanner->Lines()->Insert(0, line);
        frmScanner->AddLogLine(line);
    };
    l.ShowTapeLength = [](int station, const AnsiString& text) {
        if (frmMainForm && station >= 1 && station <= 6)
            frmMainForm->lblTapeLengthTS[size_t(station - 1)]->setCaption(text);
    };
    // The module setup keeps its check boxes; one it does not have yet counts as fitted, so the
    // window's buttons stay usable.
    l.ModuleFitted = [](const AnsiString& name) {
        auto* box = frmModuleSetupForm
                        ? dynamic_cast<vcl::TCheckBox*>(frmModuleSetupForm->FindComponent(name))
                        : nullptr;
        return box ? box->Checked() : true;
    };
    l.UnfreezeMainSorter = [] {
        if (frmTester && frmTester->BinSorter) frmTester->BinSorter->SetAllFrozen(false);
    };
    l.UnfreezeOtherSorters = [] {
        if (!frmTester) return;
        if (frmTester->OtherRejectBinSorter) frmTester->OtherRejectBinSorter->SetAllFrozen(false);
        if (frmTester->HighYieldBinSorter) frmTester->HighYieldBinSorter->SetAllFrozen(false);
        if (frmTester->VisionRejectBinSorter) frmTester->VisionRejectBinSorter->SetAllFrozen(false);
        if (frmTester->HandlerBinSorter) frmTester->HandlerBinSorter->SetAllFrozen(false);
    };
    l.IssueDadudoCommand = [](const AnsiString& source) {
        if (frmTester) frmTester->IssueDadudoCommand(source);
    };
    l.UncheckMenuItem = [] {
        if (frmMainForm && frmMainForm->mnuManualMode->Checked())
            frmMainForm->mnuManualMode->setChecked(false);
    };
    l.SetStatusText = [](const AnsiString& text) {
        if (frmMainForm) frmMainForm->SetCommandStatus(text);
    };
    l.LifeSpan = main.CounterLifeSpan.get();
    l.UnitID = main.PLCUnitIDCounter.get();
    l.AddAuditLine = [](const AnsiString& line) {
        if (frmSystemLog) frmSystemLog->AddLogLine(line);
    };
    l.StaffID = [] { return frmMainForm ? frmMainForm->txtStaffID->Caption() : AnsiString(); };
    l.OperatorName = [] {
        return frmMainForm ? frmMainForm->lblOperator->Caption() : AnsiString();
    };
    l.HYBActivated = main.PLCHYBDB && main.PLCHYBDB->Activated;
    l.VisionPusherActivated = frmTester && frmTester->VisionRejectBinSorter &&
                              frmTester->VisionRejectBinSorter->ActivatedVisionPusher;
    frmManualMode->BindLinks(l);
    main.MenuLinks.OpenIXEPort = [] { return frmManualMode && frmManualMode->OpenIXEPort(); };
}

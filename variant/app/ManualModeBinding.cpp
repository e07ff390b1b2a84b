// The manual-mode window of the variant program bound to its parts, once every form exists.
//
// Bound: the main window's settings, PLC link, message table, cycle display and DB52 and DB53
// blocks, the program's tape block (its manual abort mode and the QA sample's auto cut), the error
// window's program message, the lifespan store, the audit trail, the module setup's fitted modules
// and vision descriptions, the host summary of the stepper reference (the tester form's, by the QM
// host link's switch and the Dunmir format), every sorter's bins released, the scanner window's
// stations and log; for the worker, the lifespan labels, the limit colour and the after-run
// refresh; the machine data setup's QA-sample requests (app/MachineDataSetupBinding.cpp); the
// module timer window's timers, settings, repaint and test-mode mark. The
// main window's menu item, status text and tape lengths are bound with the main window
// (app/MainFormBinding.cpp). StationInUse stays unbound: the settings' ActivatedTS1 to 6 serve.
#include "app/ManualModeBinding.h"

#include "app/ErrorMsgBinding.h"
#include "app/MachineDataSetupBinding.h"
#include "app/MainForm.h"
#include "app/ModuleSetupBinding.h"
#include "app/StartLotBinding.h"
#include "platform/vcl/ComCtrls.h"
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "links/scan/Scanner.h"
#include "links/tester/Tester.h"
#include "model/BinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "plc/PCPLC.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUnitIDCounter.h"
#include "qmhost/QMTCPIP.h"
#include "sequence/CycleDisplay.h"
#include "station/Station.h"
#include "ui/manual/ManualMode.h"
#include "ui/manual/ModuleTimerForm.h"
#include "ui/manual/PLCIOCtrl.h"
#include "ui/setup/ModuleSetupForm.h"

void IssueHostSummary(const AnsiString& source)
{
    if (!frmTester) return;
    if (!frmTester->QMLink || !frmTester->QMLink->Activate)
        frmTester->IssueDadudoCommand(source);
    else if (frmTester->QuelmMaster && frmTester->QuelmMaster->ActivateDunmirFormat)
        frmTester->IssueTcpDunmirCommand(source);
    else
        frmTester->IssueTcpDadudoCommand(source);
}

void BindManualMode()
{
    // The module timer window shows the program's one module-timer object (its labels) and the
    // worker's DB98 figures from the cycle display, the running lot's parallel mark choosing the
    // calculator's machine.
    if (frmModuleTimer && frmMainForm) {
        frmModuleTimer->Timers = ProgramModuleTimer();
        frmModuleTimer->Global = frmMainForm->GlobalVariable.get();
        frmModuleTimer->Repaint = [](TfrmModuleTimer& form) {
            const TCycleDisplay* d = frmMainForm ? frmMainForm->CycleDisplay.get() : nullptr;
            if (d) form.ShowCycleFigures(*d);
        };
        frmModuleTimer->TestModeMark = [] {
            return frmMainForm ? frmMainForm->TestModeTag : AnsiString();
        };
        // Made before it was bound, its first showing had no labels to show.
        frmModuleTimer->FormShow(frmModuleTimer);
    }
    // The PLC I/O monitor forces and shows the soft PLC's bits through the main window's link.
    if (frmPLCIOCtrl && frmMainForm) {
        frmPLCIOCtrl->PCPLC = frmMainForm->PCPLC.get();
        frmPLCIOCtrl->Global = frmMainForm->GlobalVariable.get();
    }
    if (!frmManualMode) return;
    TManualModeLinks l;
    if (frmMainForm) {
        l.Global = frmMainForm->GlobalVariable.get();
        l.PCPLC = frmMainForm->PCPLC.get();
        l.Messages = frmMainForm->StringTable.get();
        l.UnitID = frmMainForm->PLCUnitIDCounter.get();
        // The "PC<->PLC Global Object" group, the test time and the open/short result as the
        // worker cycle leaves them; the test GRR's quantity and cycles go out with DB52, the
        // clamper panels read DB53.
        l.CycleDisplay = []() -> const TCycleDisplay* {
            return frmMainForm ? frmMainForm->CycleDisplay.get() : nullptr;
        };
        l.PLCUserSettings = frmMainForm->PLCUserSettings.get();
        l.PLCReadDB53 = frmMainForm->PLCReadDB53.get();
    }
    l.PLCTape = ProgramTape();
    l.PostProgramError = ErrorWindowProgramMessage();
    l.LifeSpan = ProgramLifespanCounters();
    // The user panel's texts, which each audit line quotes.
    l.StaffID = [] { return frmMainForm ? frmMainForm->txtStaffID->Caption() : AnsiString(); };
    l.OperatorName = [] {
        return frmMainForm ? frmMainForm->lblOperator->Caption() : AnsiString();
    };
    l.AddAuditLine = [](const AnsiString& line) {
        if (IAuditTrail* audit = StationAuditTrail()) audit->AddLogLine(line);
    };
    l.UnfreezeMainSorter = [] {
        if (frmTester && frmTester->BinSorter) frmTester->BinSorter->SetAllFrozen(false);
    };
    l.UnfreezeOtherSorters = [] {
        if (frmTester && frmTester->OtherRejectBinSorter)
            frmTester->OtherRejectBinSorter->SetAllFrozen(false);
    };
    // The host's summary: the file-based link without the QM host, else the QM host's Dunmir or
    // Dadudo request.
    l.IssueDadudoCommand = IssueHostSummary;
    l.ReelProcessor = [](int station) -> CProcessBarcode* {
        return frmScanner ? frmScanner->Processor(station) : nullptr;
    };
    l.AddScannerLogLine = [](const AnsiString& line) {
        if (frmScanner) frmScanner->txtREScanner->Lines()->Insert(0, line);
    };
    // The module setup's check box of a module ("cbTest1", "cbTS3") and its vision descriptions.
    l.ModuleFitted = [](const AnsiString& box) {
        if (!frmModuleSetupForm) return false;
        auto* check = dynamic_cast<vcl::TCheckBox*>(frmModuleSetupForm->FindComponent(box));
        return check && check->Checked();
    };
    l.VisionDescriptions = [] {
        std::vector<AnsiString> texts;
        if (!frmModuleSetupForm) return texts;
        frmModuleSetupForm->LoadVisionDescriptions();
        for (auto* e : frmModuleSetupForm->edtVision) texts.push_back(e->Text());
        return texts;
    };
    BindMachineDataSampling(l);
    frmManualMode->BindLinks(l);
}

bool ShowManualMode(int level)
{
    const TGlobalVariable* g = frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr;
    if (!frmManualMode || !g || !g->PasswordOk || int(g->AccessLevel) < level) return false;
    if (frmManualMode->WindowState() == vcl::wsMinimized)
        frmManualMode->setWindowState(vcl::wsMaximized);
    frmManualMode->Show();
    return true;
}

AnsiString ManualModeLifespanLabel(int order)
{
    if (!frmManualMode || order < 1 || order > TfrmManualMode::kLifespanRows) return {};
    return frmManualMode->lblDescription[size_t(order - 1)]->Caption();
}

void RefreshManualModeLifespan()
{
    if (frmManualMode) frmManualMode->btnRefreshReadCounterClick(frmManualMode);
}

void RefreshManualModeUnitIds()
{
    CPLCUnitIDCounter* u = frmMainForm ? frmMainForm->PLCUnitIDCounter.get() : nullptr;
    if (!u) return;
    if (frmManualMode) frmManualMode->ShowUnitIDCounters(*u);
    u->RefreshCounters();
}

void ShowManualModeLifespanLimit(int order)
{
    if (!frmManualMode || order < 1 || order > TfrmManualMode::kLifespanRows) return;
    frmManualMode->CurrentBox(order)->setColor(vcl::clRed);
}

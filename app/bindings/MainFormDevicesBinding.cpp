// The main window's reach into the other windows, bound in one place. What a window does not have
// yet is left empty here and so is a step that does nothing; each such gap is listed in
// ui/main/README.md ("Start-up steps still to come").
#include "app/bindings/ProgramWiring.h"
#include "app/bindings/ScannerBinding.h"
#include "ui/main/MainFormDevices.h"

#include "core/GlobalVariable.h"
#include "hostlink/HostFileLink.h"
#include "lifespan/LifespanCounter.h"
#include "plc/StartUpOwed.h"
#include "links/scan/DetapeForm.h"
#include "links/scan/Scanner.h"
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/Tester.h"
#include "links/vision/TestBinSummaryLog.h"
#include "links/vision/Vision.h"
#include "links/vision/VisionBinSummaryLog.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "model/HandlerBinSorter.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"
#include "ui/main/SystemLog.h"
#include "ui/manual/ManualMode.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/ModuleSetupForm.h"

namespace {

vcl::TForm* StartWindowForm(TStartWindow window)
{
    switch (window) {
        case TStartWindow::ErrorMsg:
            return frmErrorMsg;
        case TStartWindow::ErrHistory:
            return frmErrHistory;
        case TStartWindow::ManualMode:
            return frmManualMode;
        case TStartWindow::LifespanCounter:
            return frmLifespanCounter;
        case TStartWindow::Tester:
            return frmTester;
        case TStartWindow::Scanner:
            return frmScanner;
        case TStartWindow::Vision:
            return frmVision;
        case TStartWindow::MachineDataSetup:
            return frmMachineDataSetup;
        case TStartWindow::SystemLog:
            return frmSystemLog;
        case TStartWindow::TestBinSummaryLog:
            return frmTestBinSummaryLog;
        case TStartWindow::VisionBinSummaryLog:
            return frmVisionBinSummaryLog;
        case TStartWindow::DisplayBinsQty:
            return frmDisplayBinsQty;
        case TStartWindow::Detape:
            return frmDetape;
    }
    return nullptr;
}

bool OpenTester(int tester)
{
    if (!frmTester) return false;
    bool (TfrmTester::*open[6])() = {&TfrmTester::OpenTester1Port, &TfrmTester::OpenTester2Port,
                                     &TfrmTester::OpenTester3Port, &TfrmTester::OpenTester4Port,
                                     &TfrmTester::OpenTester5Port, &TfrmTester::OpenTester6Port};
    if (tester < 1 || tester > 6) return false;
    return (frmTester->*open[tester - 1])();
}

// A tape station's reader and scan processor, from the settings and the main window's controls.
bool SetupTapeStationScanner(int station)
{
    if (!frmScanner || !frmMainForm || !frmMainForm->GlobalVar || station < 1 || station > 6)
        return false;
    const TGlobalVariable& g = *frmMainForm->GlobalVar;
    const ComPortSetting* ports[6] = {&g.ComPortScannerNo1, &g.ComPortScannerNo2,
                                      &g.ComPortScannerNo3, &g.ComPortScannerNo4,
                                      &g.ComPortScannerNo5, &g.ComPortScannerNo6};
    const ComPortSetting& port = *ports[station - 1];
    const std::size_t i = std::size_t(station - 1);
    TapeStationSetup s;
    s.Port = port.Port;
    s.BaudRate = port.BaudRate;
    s.DataBits = port.DataBits;
    s.Parity = port.Parity;
    s.StopBits = port.StopBits;
    s.TapeScannerType = g.TapeScannerType;
    s.ActivateARC = g.ActivateARC;
    s.ScanRate = g.ScanRate;
    s.ReadTimeout = g.TapeScannerReadTimeout;
    s.MaxLabelErrors = g.MaxErrorCountAllowableUponTapeBplError;
    s.Plc = frmMainForm->PCPLC.get();
    s.Panel = frmMainForm->pnlTape[i];
    s.Button = frmMainForm->btnTape[i];
    s.TapedQty = frmMainForm->lblTapeQtyTaped[i];
    s.Links.PostProgramError = [](const AnsiString& text) {
        if (!frmErrorMsg) throw std::runtime_error("Invalid TfrmErrorMsg!!");
        frmErrorMsg->PostProgramError(text);
    };
    s.Links.AbortMode = frmMainForm->PLCTape ? frmMainForm->PLCTape->TapeAbortScanFail : 0;
    s.Links.CustomerID = frmMainForm->CustomerID;
    s.Links.ReelScanInfoActivated = g.ReelScanInfoActivated;
    s.Links.LogEndReelTime = g.ActivateLogEndReelTime;
    s.Links.AdvancedLifespanCounter = g.ActivateAdvancedLifespanCounter;
    frmScanner->CurrentLot = [] {
        const TGlobalVariable& lot = *frmMainForm->GlobalVar;
        return std::make_pair(lot.StartLotNo, lot.TimeStampStartLot);
    };
    BindScannerWindow(*frmScanner);
    if (!frmScanner->SetupTapeStationScanner(station, s)) return false;
    frmMainForm->TapeStationScanners = frmScanner;
    return true;
}

}  // namespace

TMainFormDevices ProgramDevices()
{
    TMainFormDevices d;
    d.ShowWindow = [](TStartWindow window, vcl::TWindowState state) {
        vcl::TForm* form = StartWindowForm(window);
        if (!form) return;
        if (state == vcl::wsNormal) {
            form->Hide();
            return;
        }
        form->Show();
        form->setWindowState(state);
    };
    d.OpenTesterPort = OpenTester;
    // The host's restart marker lets the close pass.
    d.IsRestartRequested = [] {
        const COrvoNet* side = frmTester ? frmTester->OrvoNet1 : nullptr;
        return side && side->IsRestartPending();
    };
    d.SetupTapeStationScanner = SetupTapeStationScanner;
    d.OpenReelChangerPort = [] {
        if (!frmScanner || !frmMainForm || !frmMainForm->GlobalVar) return false;
        const ComPortSetting& arc = frmMainForm->GlobalVar->ComPortARC;
        BindScannerWindow(*frmScanner);
        return frmScanner->OpenReelChangerPort(arc.Port, arc.BaudRate, arc.DataBits, arc.Parity,
                                               arc.StopBits);
    };
    d.UnitIDTesterActivated = [] {
        return frmTester && frmTester->CommUnitIDTester1 && frmTester->CommUnitIDTester1->Activated;
    };
    d.OpenUnitIDTesterPort = [] { return frmTester && frmTester->OpenUnitIDTesterPort(); };
    d.OpenVisionPort = [](int vision) {
        if (!frmVision) return false;
        return vision == 1 ? frmVision->OpenVision1Port() : frmVision->OpenVision2Port();
    };
    // The detape window: detaper 1 carries the feature switch; its readers open on their ports.
    d.DetapeActivated = [] { return frmDetape && frmDetape->objDetape[0]->DetapeActivated; };
    d.DetapeScannerActivated = [](int n) {
        return frmDetape && n >= 1 && n <= 3 && frmDetape->DetapeScanner[size_t(n - 1)]->Activated;
    };
    d.OpenDetapeScannerPort = [](int n) {
        return frmDetape && frmDetape->OpenDetapeScannerPort(n);
    };
    d.SetVision1LogFolder = [](const AnsiString& folder) {
        if (frmVision) frmVision->SetVisionLogDirectory(folder);
    };
    // Tester 1's logger stands for all six: the module setup switches them together.
    d.TestBinLoggerActivated = [] {
        CTestBinDataLogger* logger =
            frmTestBinSummaryLog ? frmTestBinSummaryLog->Logger(1) : nullptr;
        return logger && logger->Activated();
    };
    d.VisionBinLoggerActivated = [] {
        return frmVisionBinSummaryLog && frmVisionBinSummaryLog->Logger()->Activated();
    };
    d.ErrorWindowVisible = [] { return frmErrorMsg && frmErrorMsg->Visible(); };
    d.ReassignBinWindowVisible = [] {
        return (frmReassignBin && frmReassignBin->Visible()) ||
               (frmReassignBinR61AB && frmReassignBinR61AB->Visible());
    };
    d.BlinkCategoryPicture = [] {
        if (frmErrorMsg) frmErrorMsg->BlinkCategoryPicture();
    };
    d.AutoSaveErrorHistory = [](char shift) {
        if (frmErrHistory) frmErrHistory->AutoSaveForShift(shift);
    };
    // Every change audit goes to the audit-trail window, which writes it to disk as it comes.
    // The machine data setup's sends of the delayed PLC initialisation.
    d.SendAllTapeSettings = [] {
        return frmMachineDataSetup && frmMachineDataSetup->SendAllTapeSettings();
    };
    d.SendBinLimit = [] { return frmMachineDataSetup && frmMachineDataSetup->SendBinLimit(); };
    d.SendTubeBinNumbers = [] {
        return frmMachineDataSetup && frmMachineDataSetup->SendTubeBinNumbers();
    };
    // The handler bins' words a start beside a link that was down still owes the soft PLC.
    d.SendHandlerBinWords = [] {
        const bool bins = !frmTester || !frmTester->HandlerBinSorter ||
                          frmTester->HandlerBinSorter->SendPlcWords();
        // The blocks' start-up transfers owed the same way (plcstartup).
        return plcstartup::SendOwed() && bins;
    };
    d.OweHandlerBinWords = [] {
        if (frmTester && frmTester->HandlerBinSorter)
            frmTester->HandlerBinSorter->OwePlcWordsAgain();
        plcstartup::OweAgain();
    };
    d.AddAuditLine = [](const AnsiString& line) {
        if (frmSystemLog) frmSystemLog->AddLogLine(line);
    };
    BindManualModeDevices(d);
    // The module setup's switches into the PLC link's option flags.
    d.ApplyTestStationFlags = [] {
        if (frmModuleSetupForm) frmModuleSetupForm->ApplyTestStationFlags();
    };
    d.ApplyModuleFlags = [] {
        if (!frmModuleSetupForm) return;
        frmModuleSetupForm->ApplyModuleFlags();
        // A collet take-over the last OK could not send goes now.
        frmModuleSetupForm->SendPendingColletUpdate();
    };
    return d;
}

// The steps of a new lot and of Continue that reach into other windows: the pending uploads and
// the reel setup before the transmission, and after the lot is registered the bin barcodes, the
// count screen's tape totals, the cleared stations' tape settings, the lot files, the flexible
// bin and high-yield resets, detape and the TCP testers' datalogs; the TCP testers' setup the
// control codes choose; Continue's barcode-inspection request; the flexible-bin map request.
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "dblink/BinSlip.h"
#include "hostlink/HostFileLink.h"
#include "links/scan/Scanner.h"
#include "links/tester/MC300B.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/Tester.h"
#include "links/vision/Vision.h"
#include "model/FlexiBin.h"
#include "model/HandlerBinSorter.h"
#include "model/LotManagement.h"
#include "hostlink/LotManager.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "model/CFTVarianceCount.h"
#include "reports/VarianceCount.h"
#include "platform/vcl/ComCtrls.h"
#include "ui/lot/StartLot.h"

#include "hostlink/Orvonet.h"
#include "ui/lot/StartLotScanFiles.h"
#include "station/Station.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/MultiBinModuleSetup.h"

namespace {

// The main window's bin-slip object while the bin slip is active.
CBinSlip* ActiveBinSlip()
{
    // Null stands for both a missing main window and a switched-off slip, so callers need one
    // test. The main window's BinSlipFeature keeps ownership of the object.
    TMainServices* main = StationMain();
    CBinSlip* slip = main ? main->BinSlipFeature.get() : nullptr;
    return slip && slip->ActivateBinSlip ? slip : nullptr;
}

}  // namespace

// Fills only the steps and links that are still empty, so it can run at the start of every lot
// step: a binding set earlier stays, and a window created since the last call is picked up now.
void TfrmStartLot::BindSteps()
{
    if (frmTester) {
        const std::array<TTestTCPIP*, 4> links{frmTester->TCPTester1, frmTester->TCPTester2,
                                               frmTester->TCPTester3, frmTester->TCPTester4};
        // A null link from the tester window leaves the slot empty, and the next call tries it
        // again.
        for (size_t i = 0; i < 4; ++i)
            if (!TcpTesters[i]) TcpTesters[i] = links[i];
        if (!QMServer) QMServer = frmTester->QMServer;
        if (!Steps.ReissueRecordOn) Steps.ReissueRecordOn = [] { frmTester->ReissueRecordOn(); };
        // This must come before the tester 2 fallback at the end of the method, which fills the
        // same step only when it is still empty.
        if (!Steps.RequestFlexiMap) Steps.RequestFlexiMap = [] { frmTester->RequestFullBinMap(); };
    }
    // BindTapeStationControls sets ScannerLog without a test, so this binding counts only where
    // that has not run. Inserting at index 0 puts the newest line on top.
    if (!ScannerLog && frmScanner)
        ScannerLog = [](const AnsiString& line) {
            frmScanner->txtREScanner->Lines()->Insert(0, line);
            frmScanner->AddLogLine(line);
        };
    // The bin scans' list and the detapers start afresh with every lot (StartLotScanFiles.cpp).
    if (frmOrvonet) {
        if (!Steps.CheckHostUpdates) Steps.CheckHostUpdates = [] { frmOrvonet->CheckForUpdates(); };
        if (!Steps.UploadAndCheckHostPrograms)
            Steps.UploadAndCheckHostPrograms = [] { frmOrvonet->UploadAndCheckPrograms(); };
    }
    if (!Steps.ResetBinBarcodes) Steps.ResetBinBarcodes = [] { lotstart::ResetBinScans(); };
    if (!Steps.ReloadBinSlipGrouping)
        Steps.ReloadBinSlipGrouping = [] {
            TMainServices* main = StationMain();
            CBinSlip* slip = ActiveBinSlip();
            // A non-null slip also proves that main is non-null, because ActiveBinSlip gets the
            // slip from the main window. That is why main is used below without a test of its own.
            if (!slip || !frmTester) return;
            slip->SetSorters({frmTester->BinSorter, frmTester->OtherRejectBinSorter,
                              frmTester->HighYieldBinSorter, frmTester->VisionRejectBinSorter});
            slip->StartLotGroupings(main->MachineType);
        };
    if (!Steps.ReuploadBinSlipRecords)
        Steps.ReuploadBinSlipRecords = [] {
            if (CBinSlip* slip = ActiveBinSlip()) slip->ReuploadPendingRecords();
        };
    if (!Steps.StartBinSlipLot)
        Steps.StartBinSlipLot = [this] {
            TMainServices* main = StationMain();
            CBinSlip* slip = ActiveBinSlip();
            if (!slip || !Settings) return;
            // The timer is switched off before the slip changes its lot. This step does not switch
            // it on again.
            main->EnableBinSlipTimer(false);
            slip->StartNewLot(main->MachineType, Settings->StartLotNo, Settings->TimeStampStartLot);
        };
    if (!Steps.StartDetapeLot) Steps.StartDetapeLot = [] { lotstart::StartDetapeLot(); };
    // The argument false means the data does not come from the scanner. Any result but mrOk counts
    // as cancelled, which includes the mrCancel that ShowReelSetup returns when there is no reel
    // dialog.
    if (!Steps.ShowReelSetup)
        Steps.ShowReelSetup = [this] { return ShowReelSetup(false) == vcl::mrOk; };
    if (!Steps.UpdateMainFormTapeLabels)
        Steps.UpdateMainFormTapeLabels = [this] { UpdateMainFormTapeLabels(); };
    // The scanner window is tested when the step is bound and not when it runs, so the window has
    // to exist for as long as the step can be called.
    if (!Steps.ClearScannerLog && frmScanner)
        Steps.ClearScannerLog = [] {
            frmScanner->txtREScanner->Lines()->Clear();
            try {
                frmScanner->txtREScanner->Lines()->SaveToFile("TapeScannerRaw.RTF");
            } catch (const std::exception&) {
                // the raw log is a diagnostic copy: a lot start never stops for it
            }
        };
    if (!Steps.ShowTapeSettings && frmMachineDataSetup)
        Steps.ShowTapeSettings = [] { frmMachineDataSetup->ShowTapeSettings(); };
    if (!Steps.ShowTapeStationTotals)
        Steps.ShowTapeStationTotals = [this] {
            // Machine type 1 is the twin machine, the same test CarryTapedUnitsAndPublish uses to
            // choose its count slots.
            if (TfrmVarianceCount)
                TfrmVarianceCount->ShowTapeStationTotals(MachineInfo.machineType == 1);
        };
    if (!Steps.ResetFlexiBinForNewLot)
        Steps.ResetFlexiBinForNewLot = [this] {
            if (!FlexiBin) return;
            // The two switches are independent: with both on, the location map is cleared first
            // and the send-bin commands after it.
            if (FlexiBin->SorterActivated) FlexiBin->ClearLocationMap();
            if (FlexiBin->SmartBinActivated) FlexiBin->ClearSendBinFullReachCommands();
        };
    if (!Steps.StartTcpTestDatalogs)
        Steps.StartTcpTestDatalogs = [this] {
            if (!Settings) return;
            // For the time stamp T1 and the lot number L7 the text is T1_L7. Both come from
            // Settings, so the new lot must be stored there before this step runs.
            const AnsiString text = Settings->TimeStampStartLot + "_" + Settings->StartLotNo;
            for (size_t i = 0; i < 4; ++i)
                if (TTestTCPIP* link = TcpTesters[i];
                    link && link->ConnectTester && link->ActivateTestDatalogLogOption)
                    link->StartTestDatalog(short(i + 1), text);
        };
    // A lot start without the tester window asks its own tester 2.
    if (!Steps.RequestFlexiMap)
        Steps.RequestFlexiMap = [this] {
            // Asks only while no location map is held. Testers counts from 0, so index 1 is tester
            // 2; without that tester nothing is sent.
            if (FlexiBin && !FlexiBin->HasLocationMap() && Testers[1])
                Testers[1]->AckRemoteControlCmd("EQ", "RMF");
        };
}

// Returns true when the lot start may go on and false when the user left the reel setup without
// OK. The uploads come first and return nothing, so a report that fails again does not hold the
// lot back.
bool TfrmStartLot::RunNewLotPreparation(const char* cancelCaption)
{
    BindSteps();
    UploadPendingReelScanInfo();
    UploadPendingTapeScannerLogs();
    UploadPendingShiftMtbaReports();
    if (Steps.ReuploadBinSlipRecords) Steps.ReuploadBinSlipRecords();
    // A lot loaded from the scanner already has its station filled from the label, so the reel
    // dialog would ask for the same data again.
    if (LoadFromScanner || !OptionBoxes[controlfile::ScanOption]->Checked()) return true;
    paMessage->setCaption("NEW Lot: Scan option checked");
    if (!Steps.ShowReelSetup || Steps.ShowReelSetup()) return true;
    // The cursor is set back before the message box, so the user does not answer it under a wait
    // cursor.
    vcl::Screen->setCursor(vcl::crDefault);
    vcl::Dialogs::MessageBox("Please select ChipType with valid tape data or cancel operation !",
                             cancelCaption, vcl::MB_OK);
    return false;
}

// Resets the bin scans, shows the tape totals if wanted, then sends the stations marked in
// StationCleared. The marks are the only record of which stations need sending, so nothing may
// clear them before this runs.
void TfrmStartLot::RunNewLotTapeSteps(bool showTotals)
{
    BindSteps();
    if (Steps.ResetBinBarcodes) Steps.ResetBinBarcodes();
    if (showTotals && Steps.ShowTapeStationTotals) Steps.ShowTapeStationTotals();
    // What a lot start's registration sent is sent; a re-registration sends its stations here.
    if (Steps.SendClearedTapeSettings) {
        // StationCleared is indexed by station number 1 to 6; element 0 belongs to no station.
        for (int n = 1; n <= 6; ++n)
            if (StationCleared[size_t(n)]) Steps.SendClearedTapeSettings(n);
        StationCleared.fill(false);
    } else if (const int refused = SendClearedTapeSettings(false); refused > 0) {
        // SendClearedTapeSettings returns the station number for refused settings and its negative
        // for a refused abort. Refused settings at station 3 give 3 and the caption ends in 3; a
        // refused abort gives -3, which does not enter this branch.
        vcl::Dialogs::MessageBox(CStringTable().GetMsgSendFailed(),
                                 "Start Lot - Tape Station " + std::to_string(refused), vcl::MB_OK);
    }
}

// Opens the files and datalogs of the new lot. With resetBinMaps false the flexible bin and
// high-yield maps carry over from the lot before.
void TfrmStartLot::RunNewLotFinishingSteps(bool resetBinMaps)
{
    BindSteps();
    // This and the two logger starts below read the lot number, base part and program name from
    // Settings, so SaveNewLot has to come first.
    StartReelScanInfoFiles();
    StartTestBinDataLoggers();
    StartVisionBinDataLogger();
    if (resetBinMaps && Steps.ResetFlexiBinForNewLot) Steps.ResetFlexiBinForNewLot();
    if (resetBinMaps && Steps.ResetHighYieldMap) Steps.ResetHighYieldMap();
    // The reports of the lot name the handler multi-bins as the setup last named them.
    const CHandlerBinSorter* handlerBins = frmTester ? frmTester->HandlerBinSorter : nullptr;
    if (handlerBins && handlerBins->Activated && frmMultiBinModuleSetup)
        frmMultiBinModuleSetup->PublishModuleNames();
    if (Steps.StartDetapeLot) Steps.StartDetapeLot();
    if (Steps.StartTcpTestDatalogs) Steps.StartTcpTestDatalogs();
}

void TfrmStartLot::ApplyTcpTesterSetup()
{
    // Without a TCP setup in the parsed codes the testers keep the modes and links they have.
    if (!parsed_.tcp) return;
    BindSteps();
    const controlfile::TcpSetup& setup = *parsed_.tcp;
    for (TTestTCPIP* link : TcpTesters)
        if (link) link->SetSETVARType(setup.transmissionMode);
    if (QMServer) QMServer->SetDATALogType(setup.datalogOption);
    // The transmission mode and datalog type can be given without a choice of links; the links
    // then stay as they are.
    if (!setup.links) return;
    for (size_t i = 0; i < 4; ++i) {
        TTestTCPIP* link = TcpTesters[i];
        if (!link) continue;
        // Entry i belongs to tester i + 1: with the first two entries true and false, tester 1 is
        // enabled and tester 2 disabled.
        if ((*setup.links)[i])
            link->EnableLink();
        else
            link->DisableLink();
    }
}

// Brings the option box and the PLC flag in line with what the vision reports. Each early return
// leaves both of them as they were.
void TfrmStartLot::RequestContinueBarcodeInspection()
{
    RefreshMachineInfo();
    // A vision set on this form takes precedence over the global window.
    TfrmVision* vision = Vision ? Vision : frmVision;
    if (MachineInfo.customerID != 1 || !vision || !Settings || !Settings->ActivateVision) return;
    const bool traveler = LotManagement && LotManagement->ActivateLotManagement &&
                          LotManagement->ActivateTestNTapeUsingSorterLotTraveler;
    // In this recipe mode the request is skipped, unless lot management runs test and tape with
    // the sorter lot traveler.
    if (RecipeModeSpcCal && !traveler) return;
    const TVisionLinks& links = vision->Links;
    // A callback that is not set counts as the function being off.
    if (!links.UnitIDTesterActivated || !links.UnitIDTesterActivated()) return;
    // The state is read only after a successful request; a failed one must not overwrite the box
    // and the PLC flag with an old value.
    if (!vision->RequestBarcodeInspectionStatus()) return;
    const bool on = links.BarcodeInspectionActivated && links.BarcodeInspectionActivated();
    OptionBoxes[controlfile::BarcodeInspection]->setChecked(on);
    if (Plc) Plc->BarcodeInspectionActivated = on;
}

void TfrmStartLot::RequestFlexiMapIfWanted()
{
    BindSteps();
    const COrvoNet* side1 =
        frmTester && frmTester->LotManager ? frmTester->LotManager->SideA : HostSide;
    // A missing side counts as having no prerun. During a prerun on this side no map is requested.
    if (!FlexiBin || !FlexiBin->SorterActivated || (side1 && side1->LotPrerunActive)) return;
    if (Steps.RequestFlexiMap) Steps.RequestFlexiMap();
}

// Registers the products as the main window shows them and not as the pending station arrays hold
// them, so a continued lot keeps what it was running. A station with either label missing is
// skipped.
void TfrmStartLot::ContinueTapeStationProducts()
{
    if (!LotManagement || !StationMain()) return;
    for (unsigned n = 1; n <= 6; ++n) {
        const vcl::TStaticText* bau =
            StationMain()->TapeText(TMainServices::TTapeText::BauNo, n - 1);
        const vcl::TStaticText* group =
            StationMain()->TapeText(TMainServices::TTapeText::Group, n - 1);
        if (bau && group)
            LotManagement->ChangeTapeStationProduct(SideText, n, bau->Caption(), group->Caption());
    }
}

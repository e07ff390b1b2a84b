// The lot start form's new-lot paths the new-lot dialog's choice leads to: the running test
// program continued, a new test program chosen by the operator (or from a scanned reel label),
// and a new test program of the chip type the dialog's filter selected.
#include "core/GlobalVariable.h"
#include "model/LotID.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/db/DBGrids.h"
#include "plc/PCPLC.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/LastLot.h"
#include "ui/lot/StartLotCommon.h"

using startlot::Ask;
using startlot::Box;
using startlot::Call;
using startlot::Messages;

void TfrmStartLot::OrvoNetLog(const AnsiString& text)
{
    const TDateTime now = rtl::CurrentClock().Now();
    Call(Links.HostLinkLogLine, DateToStr(now) + " " + TimeToStr(now) + text);
}

void TfrmStartLot::EnterSelectionMode()
{
    TapeStationEditMode = true;
    btnChangeStation->setEnabled(false);
    btnNewLot->setEnabled(false);
    btnContinueLot->setEnabled(false);
    btnEndLot->setEnabled(false);
    btnClose->setEnabled(false);
    btnCancel->setEnabled(true);
    btnOK->setEnabled(true);
}

void TfrmStartLot::NewLotContinueTestProgram()
{
    OrvoNetLog(" # Start Lot : Selected New lot-Continue test program option.");
    TGlobalVariable* g = Links.Settings;
    if (Links.Plc) Links.Plc->StopRequest = true;
    if (g) g->TestProgramVerified = false;
    if (!Ask(Links.IsContinueReelAllowed, false)) {
        GiveBackNewLot();
        Box(Messages().GetMsgContinueReelDisabled(), "Start Lot - New Lot");
        paMessage->setCaption("NEW Lot(CT): Fail. Use New Test Program to proceed");
        RefreshLotButtons();
        return;
    }
    Call(Links.ResetAlertBaselines);
    paMessage->setCaption("NEW Lot(CT): Uploading existing test program");
    if (!Ask(Links.UploadTestProgramsForContinue, false)) {
        GiveBackNewLot();
        paMessage->setCaption("NEW Lot(CT): Uploading test program fail");
        Box(Messages().GetMsgNewLotFailed(), "Start Lot - Lot Creation Error");
        RefreshLotButtons();
        return;
    }
    paMessage->setCaption("NEW Lot(CT): Uploading existing test program successful");
    if (g) g->TestProgramVerified = true;
    if (Links.Plc) Links.Plc->CheckManualModeAllowed();

    // The vision step as OK's, a failure told on the panel with the vision that failed.
    const AnsiString recipe = txtPackageType->Text();
    if (g && !recipe.empty()) {
        const bool twin = Links.MachineType && Links.MachineType() == 1;
        const bool a = g->ActivateVision, b = g->ActivateVision2;
        AnsiString failed;
        if (twin && a && b) {
            const AnsiString side = Links.DualLotSide ? Links.DualLotSide() : AnsiString();
            if (side == "A" &&
                !Ask(Links.VisionNewLot, false, TVisionNewLot::SideA, LotNo + "(A)", recipe))
                failed = "NEW Lot(CT): Vision A new lot fail";
            if (side == "B" &&
                !Ask(Links.VisionNewLot, false, TVisionNewLot::SideB, LotNo + "(B)", recipe))
                failed = "NEW Lot(CT): Vision B new lot fail";
        } else if ((twin && (a || b)) || (!twin && a)) {
            if (!Ask(Links.VisionNewLot, false, TVisionNewLot::Single, LotNo, recipe))
                failed = "NEW Lot(CT): Vision new lot fail";
        }
        if (!failed.empty()) {
            paMessage->setCaption(failed);
            RefreshLotButtons();
            CLotID().Delete(LotNo);
            GiveBackNewLot();
            return;
        }
    }
    if (Ask(Links.VarianceCountingOn, false)) {
        Call(Links.CarryOverTapeReels);
        if (!Ask(Links.GenerateVarianceReport, true, false))
            Box(Messages().GetMsgPrinterNotAvailable(), "CFT Variance - Printer");
        Call(Links.StartWithCarriedReels);
    }
    // A lot whose "LC" the PLC refused would count the last lot's insertions and rejects: it
    // does not start, and its ID goes back.
    if (Links.Plc && !Links.Plc->SendNewLotClearCommand()) {
        RefuseHostLinkLot(TPCPLC::LotCommandRefusedText(LotNo));
        return;
    }
    const startlot::LastLot lastLot(Links.Settings);
    NewLotSettings(false);
    // Saved with the host link's lot, which its start makes durable, and the machine statistics
    // told before it: a kill after the start continues the new lot under its own number, and
    // its statistics report is named after it.
    if (g) g->SaveLastUseData();
    TellMachineStatistics();
    if (const AnsiString refused =
            Links.HostLinkStartNewLotSameProgram ? Links.HostLinkStartNewLotSameProgram() : "";
        !refused.empty()) {
        // The refused lot is not shown, nor kept as the last lot (a kill now restarts on it).
        lastLot.PutBack(Links.Settings, Links.ShowMainFormLot);
        registry::Store::Flush();  // the new lot's settings may be on disk already
        RefuseHostLinkLot(refused);
        return;
    }
    // The lot is the station's: its ID's mark goes once the side's lot is on disk.
    if (registry::Store::Flush()) CLotID().StartFinished();
    Call(Links.ReissueRecordOn);
    Call(Links.ResetBinBarcodes);
    Call(Links.ShowTapeStationTotals);
    ResetScannerLog(true);
    Call(Links.DetapeStartNewLot);
    Call(Links.ShowTrolleyExchange);
    LotStartHandshakeOfSide(Links.DualLotSide ? Links.DualLotSide() : AnsiString());
    Call(Links.DownloadTapeSetValues);
    StartLotDatalogs();
    MarkLotActive(true);
    paMessage->setCaption("NEW Lot(CT): Successful");
    RefreshLotButtons();
}

void TfrmStartLot::NewTestProgramSteps(bool scannerLoad)
{
    Call(Links.CheckForUpdates);
    if (!scannerLoad) {
        LockSelection();
        txtEditChipType->setReadOnly(false);
        grdDBGridChipType->setEnabled(true);
        grdDBGridSubType->setEnabled(false);
    }
    for (int n = 1; n <= 6; ++n) {
        Call(Links.ClearStationScanner, n);
        ClearTapeStation(n);
    }
    SaveSettingsAndLabels();
    if (Ask(Links.VarianceCountingOn, false) && !Ask(Links.GenerateVarianceReport, true, true))
        Box(Messages().GetMsgPrinterNotAvailable(), "CFT Variance - Printer");
    if (Links.Plc) {
        NewLotCommandOwed = !Links.Plc->SendNewLotCommand();
        Links.Plc->StopRequest = true;
    }
    if (Links.Settings) Links.Settings->TestProgramVerified = false;
    Call(Links.ResetAlertBaselines);
}

void TfrmStartLot::NewLotNewTestProgram(bool scannerLoad)
{
    OrvoNetLog(" # Start Lot : Selected New lot-New test program option.");
    NewTestProgramSteps(scannerLoad);
    if (!scannerLoad) {
        EnterSelectionMode();
        return;
    }
    if (Ask(Links.ScanReelLabels, false)) {
        btnOKClick(nullptr);
        return;
    }
    GiveBackNewLot();
    RestoreLastLotSelection();
    RefreshLotButtons();
    paMessage->setCaption("NEW Lot: User cancel scanner load");
}

void TfrmStartLot::NewLotWithChipTypeInfo()
{
    OrvoNetLog(
        " # Start Lot : Selected New lot-New test program option with ChipType Info "
        "Available.");
    NewTestProgramSteps(false);
    EnterSelectionMode();
    const std::optional<TChipTypeRecord> record =
        Links.ChipTypeRecord ? Links.ChipTypeRecord(ChipTypeFilter) : std::nullopt;
    if (!record) {
        txtEditChipType->setText(" ");
        Box(Messages().GetMsgChipTypeNotValid(), "Start Lot - ChipType Validation");
        btnCancelClick(this);
        return;
    }
    LoadChipTypeRecord(ChipTypeFilter, *record);
    TLotCreation v;
    v.scanCancelCaption = "Tape Barcode - ChipType Selection";
    v.cancelOnScanCancel = true;
    v.bothVisions = true;
    v.visionBoxCaption = "Start Lot - Vision Recipe Transfer";
    v.alwaysLock = true;
    v.clearBpl = false;
    v.trolleyAndSetValues = false;
    v.event101 = true;
    v.lotActive = false;
    if (!RunLotCreation(v)) return;
    CloseWithoutConfirm = 1;
    btnCloseClick(nullptr);
}

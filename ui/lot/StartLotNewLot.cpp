// New Lot of the lot start form: the running lot ended first, the new-lot dialog asked, then one
// of its paths: the running test program kept, a new test program (the operator picks the chip
// type, or the dialog fixed it), or a reel label scanned.
#include "core/GlobalVariable.h"
#include "core/LotIdentity.h"
#include "platform/registry/Store.h"
#include "core/MachineModeSelection.h"
#include "core/StringTable.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/Orvonet.h"
#include "links/scan/BarcodeGUI.h"
#include "links/scan/Scanner.h"
#include "links/tester/TestTCPIP.h"
#include "links/tester/Tester.h"
#include "links/vision/Vision.h"
#include "model/CreateNewLot.h"
#include "model/LotManagement.h"
#include "model/TapeStation.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/vcl/db/DBGrids.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/db/DBGrids.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "ui/setup/SetupLinks.h"
#include "model/CFTVarianceCount.h"
#include "reports/MachineData.h"
#include "reports/VarianceCount.h"
#include "model/DMChip.h"
#include "ui/lot/LimitSetting.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/StartLotScanFiles.h"
#include "station/MotionHold.h"
#include "station/Station.h"

#include <exception>

namespace {

void Box(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

AnsiString Stamp()
{
    const TDateTime now = Now();
    return DateToStr(now) + " " + TimeToStr(now);
}

CCFTVarianceCount* CountEngine()
{
    return TfrmVarianceCount ? TfrmVarianceCount->VarianceCount.get() : nullptr;
}

CVisionRejectBinSorter* VisionRejectSorter()
{
    return frmTester ? frmTester->VisionRejectBinSorter : nullptr;
}

}  // namespace

void TfrmStartLot::RollBackNewLot()
{
    GiveBackNewLot();
    NewLotPending = false;
    LoadLastUsedLot();
    ParseControlFile(txtEditControlFile->Text());
    if (frmCreateNewLot && frmCreateNewLot->Links.FilterChipTypes)
        frmCreateNewLot->Links.FilterChipTypes("");
    SetButtonsByLotState();
}

void TfrmStartLot::btnNewLotClick(vcl::TObject*)
{
    // Inside another step's wait the lot is neither ended nor its successor prepared.
    if (station::RefuseMotion("Start Lot - New Lot")) return;
    // The last lot's end is completed before anything of the new lot changes its counts.
    CompleteInterruptedEndLot();
    ReleaseUnfinishedLotStart();
    RefreshMachineInfo();
    paMessage->setCaption("NEW Lot");
    const bool lotMgmt = LotManagement && LotManagement->ActivateLotManagement;
    const bool running =
        lotMgmt ? LotManagement->AllowMachineToRun : HostSide && HostSide->AllowMachineToRun;
    if (running && RunEndLotModule(false) == 0) return;
    // From the open lot's end on, the new lot's yield read, its dialog, its continued program's
    // upload and its chip type's uploads wait with the message loop running: the new lot holds
    // the machine, so no other lot step runs inside them.
    const station::MotionHold motion(station::kNewLotStep);

    StartLotMode = 2;
    NewLotPending = true;
    DisableLotButtons();
    if (Plc) {
        // A yield read that fails leaves nothing half prepared: the new lot is rolled back.
        bool read = false;
        try {
            read = (MachineInfo.machineType == 4 ? Plc->ReadYieldData256()
                                                 : Plc->ReadYieldData()) != 0;
        } catch (const std::exception&) {
            Box(CStringTable::LoadStr(1302), "Start Lot - PC<>PLC Link");
        }
        if (!read) {
            RollBackNewLot();
            return;
        }
    }
    if (MachineInfo.customerID == 1) {
        if (Settings && Settings->ActivateCheckNetworkPresentAtNewOrEndLot && StationMain() &&
            StationMain()->CheckNetworkAlive() != 0) {
            vcl::Dialogs::MessageBox(
                "No Network Connection Detected ! Please make sure network "
                "connection is available before start new lot !",
                "Start New Lot - Network Connection", vcl::MB_OK | vcl::MB_ICONWARNING);
            RollBackNewLot();
            return;
        }
        if (frmCreateNewLot && frmCreateNewLot->Links.MachineCapability &&
            frmCreateNewLot->Links.MachineCapability() == 2 && frmMachineModeSelection &&
            setup::ShowModalWithin(*frmMachineModeSelection, *this) == vcl::mrCancel) {
            RollBackNewLot();
            return;
        }
    }

    TfrmCreateNewLot* dialog = frmCreateNewLot;
    if (!dialog) {
        // Without the dialog (a form made alone) the new lot takes a new test program.
        paMessage->setCaption("NEW Lot: New test program");
        NewLotNewTestProgram(false);
        return;
    }
    if (Settings)
        KeptLotRecord = {Settings->OperatorID, Settings->ShiftID, Settings->LotInputQuantity,
                         Settings->TimeStampStartLot};
    // Held by the lot start's own level: the master timer closes it with the lot start, so no
    // lot is made by a user logged out meanwhile.
    const int result = setup::ShowModalWithin(*dialog, *this);
    if (result == vcl::mrOk || result == vcl::mrIgnore || result == vcl::mrYes) {
        NewLotNumberHeld = true;
        NewLotStaffID = dialog->NewLotStaffID;
        NewLotTimeStamp = dialog->NewLotTimeStamp;
        NewLotNo = dialog->NewLotNo;
        if (MachineInfo.customerID == 1) {
            NewLotBasePart = dialog->NewLotBasePart;
            NewLotProgramName = dialog->NewLotProgramName;
            NewLotDeviceName = dialog->NewLotRecord;
        }
        RunFlag = true;
    }
    switch (result) {
        case vcl::mrIgnore:
            paMessage->setCaption("NEW Lot(CT): Continue test program");
            NewLotContinueTestProgram();
            break;
        case vcl::mrOk:
            paMessage->setCaption("NEW Lot: New test program");
            if (dialog->DeviceFilterApplied)
                NewLotWithChipType();
            else
                NewLotNewTestProgram(false);
            break;
        case vcl::mrYes:
            paMessage->setCaption("NEW Lot: Scanner load");
            NewLotNewTestProgram(true);
            dialog->LoadFromScanner = false;
            break;
        default:
            paMessage->setCaption("NEW Lot: User cancel");
            RollBackNewLot();
    }
}

void TfrmStartLot::PrepareNewTestProgram(const AnsiString& onlineText, bool selection)
{
    RefreshMachineInfo();
    BindSteps();
    if (OnlineLog) OnlineLog(Stamp() + onlineText);
    if (!(LotManagement && LotManagement->ActivateLotManagement) && Steps.CheckHostUpdates)
        Steps.CheckHostUpdates();
    if (selection) {
        txtEditChipType->setReadOnly(false);
        grdDBGridChipType->setEnabled(true);
        grdDBGridSubType->setEnabled(false);
        for (vcl::TEdit* e :
             {txtEditControlFile, txtEditLotStTesterNo1TestFile, txtEditLotStTesterNo2TestFile,
              txtEditLotStTesterNo1CalFile, txtEditLotStTesterNo2CalFile})
            e->setReadOnly(true);
    }
    // The new lot starts with empty tape stations: no reel label is taken for the old lot's
    // products, the main window and the running lot's setup show none, and the lot's OK sends
    // every station's settings and reel abort again.
    if (frmScanner)
        for (int n = 1; n <= 6; ++n)
            if (CBarcodeGUI* p = frmScanner->Processor(n)) p->SetEnabled(false);
    for (unsigned n = 1; n <= 6; ++n) ClearTapeStation(n);
    if (Steps.UpdateMainFormTapeLabels) Steps.UpdateMainFormTapeLabels();
    if (Steps.ShowTapeSettings) Steps.ShowTapeSettings();
    if (Settings) {
        Settings->SaveDefaultSettings();
        Settings->SaveLastUseData();
    }
    if (CCFTVarianceCount* count = CountEngine(); count && count->ActivateCFT)
        count->RunEndOfLotReport(true, VisionRejectSorter());
    if (Plc) {
        NewLotCommandOwed = !Plc->SendNewLotCommand();
        Plc->StopRequest = true;
    }
    if (Settings) Settings->TestProgramVerified = false;
    if (frmLimitSetting) frmLimitSetting->ResetAlertBaselines();
}

void TfrmStartLot::NewLotNewTestProgram(bool scannerLoad)
{
    PrepareNewTestProgram(" # Start Lot : Selected New lot-New test program option.", !scannerLoad);
    if (!scannerLoad) {
        EnableSelectionButtons();
        paMessage->setCaption("NEW Lot: Select ChipType and click OK");
        return;
    }
    // The reel setup dialog fills the selection from the scanned reel label; without it the
    // scanner load cannot go on. A lot that then does not start leaves the form as its start
    // left it.
    if (!ScannerLoadLotStart || !ScannerLoadLotStart()) {
        RollBackNewLot();
        const AnsiString text = "NEW Lot: User cancel scanner load OR Uploading test program fail";
        paMessage->setCaption(text);
        if (HistoryLog) HistoryLog(Stamp() + "@# : " + text);
        return;
    }
    if (!StartScannerLoadedLot()) return;
    CloseWithoutConfirm = true;
    btnCloseClick(this);
}

void TfrmStartLot::NewLotContinueTestProgram()
{
    const auto history = [this](const AnsiString& text) {
        if (HistoryLog) HistoryLog(Stamp() + "@# : " + text);
    };
    if (OnlineLog)
        OnlineLog(Stamp() + " # Start Lot : Selected New lot-Continue test program option.");
    if (Plc) Plc->StopRequest = true;
    if (Settings) Settings->TestProgramVerified = false;
    // The side's settings decide: a master-data copy since the lot started forbids keeping it.
    if (!HostSide || !HostSide->IsContinueReelAllowed()) {
        GiveBackNewLot();
        Box(CStringTable::LoadStr(352), "Start Lot - New Lot");
        history("NEW Lot(CT) : Fail. Use New Test Program to proceed");
        paMessage->setCaption("NEW Lot(CT): Fail. Use New Test Program to proceed");
        SetButtonsByLotState();
        return;
    }
    if (frmLimitSetting) frmLimitSetting->ResetAlertBaselines();
    paMessage->setCaption("NEW Lot(CT): Uploading existing test program");
    if (!TransmitContinueLotPrograms()) {
        GiveBackNewLot();
        paMessage->setCaption("NEW Lot(CT): Uploading test program fail");
        history("NEW Lot(CT) : Uploading test program fail");
        Box(CStringTable::LoadStr(604), "Start Lot - Lot Creation Error");
        SetButtonsByLotState();
        return;
    }
    paMessage->setCaption("NEW Lot(CT): Uploading existing test program successful");
    if (Settings) Settings->TestProgramVerified = true;
    if (Plc) Plc->CheckManualModeAllowed();
    // Both visions are told, each by its switch; a refusal is told and undone there.
    if (!TransferVisionRecipe(VisionTransfer::Continue)) return;
    // Reels not yet full carry their taped units into the new lot's counts.
    if (CCFTVarianceCount* count = CountEngine(); count && count->ActivateCFT) {
        // The carried units are the ended lot's end on hand and the new lot's beginning on hand:
        // the report takes both from the count engine, and the new lot starts from what it kept.
        const bool twin = MachineInfo.machineType == 1;
        for (int n = 1; n <= 6; ++n) {
            const CTapeStation* station = frmTester ? frmTester->TapeStations[n - 1] : nullptr;
            const vcl::TStaticText* label =
                StationMain()
                    ? StationMain()->TapeText(TMainServices::TTapeText::Qty, size_t(n - 1))
                    : nullptr;
            const int required = label ? StrToIntDef(Trim(label->Caption()), 0) : 0;
            const int current = station ? int(station->CounterCurrent) : 0;
            const bool sideB = twin && (n == 3 || n == 4);
            count->SetTapeStationEOH(sideB ? 1 : 0, sideB ? unsigned(n - 3) : unsigned(n - 1),
                                     required > current ? current : 0);
        }
        count->RunEndOfLotReport(false, VisionRejectSorter());
        for (unsigned side = 0; side < CCFTVarianceCount::Sides; ++side)
            for (unsigned i = 0; i < CCFTVarianceCount::TapeStations; ++i)
                count->SetTapeStationQty(side, i, count->GetTapeStationBOH(side, i));
    }
    // A lot whose "LC" the PLC refused would count the last lot's insertions and rejects: it
    // does not start, and its number goes back.
    if (Plc && !Plc->SendNewLotClearCommand()) {
        GiveBackNewLot();
        Plc->StopRequest = true;
        Box(TPCPLC::LotCommandRefusedText(NewLotNo), "Start Lot - New Lot");
        history("NEW Lot(CT) : PLC new lot command refused, lot not started! " + NewLotNo);
        paMessage->setCaption("NEW Lot(CT): Lot not started");
        SetButtonsByLotState();
        return;
    }
    NewLotNumberHeld = false;  // the new lot starts: its number and record are its own
    const TLotIdentity lastLot = Settings ? TLotIdentity::Of(*Settings) : TLotIdentity();
    if (Settings) {
        Settings->TimeStamp = NewLotTimeStamp;
        Settings->StartLotNo = NewLotNo;
        Settings->StaffID = NewLotStaffID;
        // Stored with the host's lot, which the lot start makes durable: a kill after the start
        // must continue the new lot under its own number, not the ended one's.
        Settings->SaveLastUseData();
    }
    // The new lot keeps the loaded program: the host link starts it as any new lot. One it
    // refused (the PLC refused its clear; its box shown) does not start here either.
    if (HostSide && frmOrvonet && !RunHostLotStart(true)) {
        // The refused lot is not shown, nor kept as the last lot (a kill now restarts on it).
        if (Settings) lastLot.PutBack(*Settings);
        // On disk at once: the new number was made durable with the host's lot.
        registry::Store::Flush();
        if (StationMain()) StationMain()->ShowLotIdentity();
        NewLotNumberHeld = true;
        GiveBackNewLot();
        if (Plc) Plc->StopRequest = true;
        history("NEW Lot(CT) : Host link start lot fail!");
        paMessage->setCaption("NEW Lot(CT): Lot not started");
        SetButtonsByLotState();
        return;
    }
    LotStartTaken();
    if (CMachineData* data = CMachineData::Existing(); data && !data->OnStartLot(NewLotNo)) {
        Box("Failed to transmit Start Lot Command to Machine Statistics",
            "Lot Basis Handler Report");
        history(
            "Lot Basis Handler Report : Failed to transmit Start Lot Command to Machine "
            "Statistics");
    }
    if (ScannerLog && Settings)
        ScannerLog(FormatDateTime("dd/mm/yyyy h:nn:ss AM/PM", Now()) +
                   " @# : Device Type: " + Settings->ChipType + " ,Lot Continued.");
    lotstart::ResetScansForNewLot();
    if (frmTester && Settings)
        for (TTestTCPIP* t : {frmTester->TCPTester1, frmTester->TCPTester2, frmTester->TCPTester3,
                              frmTester->TCPTester4})
            if (t && t->ConnectTester && t->ActivateTestDatalogLogOption)
                t->StartTestDatalog(short(t == frmTester->TCPTester1   ? 1
                                          : t == frmTester->TCPTester2 ? 2
                                          : t == frmTester->TCPTester3 ? 3
                                                                       : 4),
                                    Settings->TimeStampStartLot + "_" + Settings->StartLotNo);
    SetSideBit();
    paMessage->setCaption("NEW Lot(CT): Successful");
    SetButtonsByLotState();
}

void TfrmStartLot::NewLotWithChipType()
{
    PrepareNewTestProgram(
        " # Start Lot : Selected New lot-New test program option with ChipType Info Available.",
        true);
    EnableSelectionButtons();
    db::TTable* t = clsDMChip ? clsDMChip->dboTableTestCfg.get() : nullptr;
    try {
        if (t && !t->Active()) t->Open();
        if (!t || t->IsEmpty()) throw std::runtime_error("no chip type");
        txtEditChipType->setText(t->FieldByName("ChipType")->AsString());
    } catch (const std::exception&) {
        txtEditChipType->setText(" ");
        Box("ChipType or Device Name is Invalid !", "Start Lot - ChipType Validation");
        btnCancelClick(this);
        return;
    }
    try {
        txtEditControlFile->setText(t->FieldByName("ControlFile")->AsString());
    } catch (const std::exception&) {
        txtEditControlFile->setText("");
        Box("Error in extracting ControlFile data !", "Start Lot - Control File Validation");
        return;
    }
    ParseControlFile(txtEditControlFile->Text());
    for (vcl::TEdit* e : {txtEditLotStTesterNo1TestFile, txtEditLotStTesterNo2TestFile,
                          txtEditLotStTesterNo1CalFile, txtEditLotStTesterNo2CalFile})
        e->setText("");
    StartLotMode = 2;
    paMessage->setCaption("NEW Lot: User click OK button");
    // The OK flow's pending uploads and reel setup; a cancelled reel setup cancels the lot start.
    if (!RunNewLotPreparation("Tape Barcode - ChipType Selection")) {
        btnCancelClick(this);
        return;
    }
    if (!RunNewLotSteps(true)) return;
    NewLotPending = false;
    for (vcl::TEdit* e : {txtEditChipType, txtEditControlFile, txtEditLotStTesterNo1TestFile,
                          txtEditLotStTesterNo2TestFile, txtEditLotStTesterNo1CalFile,
                          txtEditLotStTesterNo2CalFile})
        e->setReadOnly(true);
    WriteShiftSpcStartLine();
    CloseWithoutConfirm = true;
    btnCloseClick(this);
    if (ExitAfterStart) {
        if (Plc) {
            Plc->StopRequest = true;
            Plc->AlarmRequest = true;
        }
        if (StationMain()) StationMain()->CloseMainWindow();
    }
}

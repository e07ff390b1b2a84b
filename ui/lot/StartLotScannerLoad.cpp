// The lot start after "Load From Scanner": the scanned reel label has filled the selection and
// the tape station; the lot is transmitted, told to the visions and registered as OK does it,
// without the uploads, the lot files and the bin resets of OK.
#include "core/GlobalVariable.h"
#include "core/LotIdentity.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "station/Station.h"
#include "ui/lot/StartLot.h"

bool TfrmStartLot::StartScannerLoadedLot()
{
    StartLotMode = 2;
    BindSteps();
    paMessage->setCaption("NEW Lot: User click OK button");
    paMessage->setCaption("NEW Lot: Uploading test program");
    if (!CheckControlFileChange(txtEditControlFile->Text())) {
        if (!TransmitTestPrograms()) {
            vcl::Dialogs::MessageBox(
                "Please select ChipType with valid tape data or cancel operation !",
                "Start Lot - ChipType Selection ", vcl::MB_OK);
            paMessage->setCaption("NEW Lot: Uploading test program fail");
            btnCancelClick(this);
            return false;
        }
        if (!TakeVerifiedLot(VisionTransfer::ScannerLoad)) return false;
    }
    LockSelection();
    SetButtonsByLotState();
    // The create-new-lot dialog's program name and base part stay those of the last lot.
    const TLotIdentity lastLot = Settings ? TLotIdentity::Of(*Settings) : TLotIdentity();
    SaveNewLot(false);
    // With lot management on, the scanned lot is registered there as OK registers its lots: a
    // lot started past lot management would run without its summary and sort-bin clear.
    if (!RegisterNewLot()) {
        // The refused lot is not shown, nor kept as the last lot.
        if (Settings) lastLot.PutBack(*Settings);
        if (StationMain()) StationMain()->ShowLotIdentity();
        return RefuseUnregisteredLot();
    }
    LotStartTaken();
    RunNewLotTapeSteps();
    LogLotStartedToScanner();
    if (Steps.StartDetapeLot) Steps.StartDetapeLot();
    if (Steps.StartTcpTestDatalogs) Steps.StartTcpTestDatalogs();
    SetSideBit();
    CloseProgramIfRequested();
    return true;
}

void TfrmStartLot::LogLotStartedToScanner(const char* what)
{
    if (Steps.ClearScannerLog) Steps.ClearScannerLog();
    if (ScannerLog && Settings)
        ScannerLog(FormatDateTime("dd/mm/yyyy h:nn:ss AM/PM", Now()) +
                   " @# : Device Type: " + Settings->ChipType + what);
}

void TfrmStartLot::SaveNewLot(bool withProgramAndBasePart)
{
    NewLotNumberHeld = false;  // the new lot starts: its number and record are its own
    if (!Settings) return;
    BindSteps();
    TGlobalVariable& g = *Settings;
    g.MC1TestFile = txtEditLotStTesterNo1TestFile->Text();
    g.MC2TestFile = txtEditLotStTesterNo2TestFile->Text();
    g.MC1CalFile = txtEditLotStTesterNo1CalFile->Text();
    g.MC2CalFile = txtEditLotStTesterNo2CalFile->Text();
    g.ChipType = txtEditChipType->Text();
    g.ControlFile = txtEditControlFile->Text();
    g.TimeStamp = NewLotTimeStamp;
    g.StartLotNo = NewLotNo;
    g.StaffID = NewLotStaffID;
    if (withProgramAndBasePart) {
        g.ProgramName = NewLotProgramName;
        g.BasePart = NewLotBasePart;
    }
    if (Steps.UpdateMainFormTapeLabels) Steps.UpdateMainFormTapeLabels();
    if (Steps.ShowTapeSettings) Steps.ShowTapeSettings();
    g.SaveDefaultSettings();
    g.SaveLastUseData();
}

bool TfrmStartLot::TakeVerifiedLot(VisionTransfer variant)
{
    paMessage->setCaption("NEW Lot: Uploading test program completed");
    if (Settings) Settings->TestProgramVerified = true;
    if (Plc) Plc->CheckManualModeAllowed();
    ParseControlFile(txtEditControlFile->Text());
    return TransferVisionRecipe(variant);
}

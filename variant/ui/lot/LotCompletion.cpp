// OK of the lot start form: a station change (mode 1) or the lot-creation sequence of a new lot
// (mode 2), and the new datalog file of every TCP link at a new lot.
#include "core/GlobalVariable.h"
#include "model/LotID.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "station/MotionHold.h"
#include "ui/lot/LastLot.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/StartLotCommon.h"

#include <cstdint>
#include <cstdlib>

using startlot::Ask;
using startlot::Box;
using startlot::Call;
using startlot::Messages;

namespace {

constexpr int kLotSideGroup = 1;
constexpr std::uint8_t kSideABit = 8;   // DB52.DBX151.3
constexpr std::uint8_t kSideBBit = 16;  // DB52.DBX151.4

}  // namespace

void TfrmStartLot::LotStartHandshakeOfSide(const AnsiString& side)
{
    CPLCUserSettings* db52 = Links.UserSettings;
    if (!db52) return;
    if (side == "B")
        db52->SetHandshakeBit(kLotSideGroup, kSideBBit, true);
    else if (side == "A" || side.empty())
        db52->SetHandshakeBit(kLotSideGroup, kSideABit, true);
    else
        return;
    db52->WriteUserSettings();
}

bool TfrmStartLot::UploadTestProgramsForNewLot()
{
    if (Trim(txtEditChipType->Text()).empty()) {
        Box(Messages().GetMsgChipTypeNotSelected(), "Start Lot - ChipType Selection");
        return false;
    }
    if (!LoadTesterFilesOfChipType()) {
        Box(Messages().GetMsgChipTypeNotValid(), "Start Lot - ChipType Validation");
        return false;
    }
    return Ask(Links.UploadTestProgramsOfEdits, false, true, false);
}

void TfrmStartLot::MarkLotActive(bool active)
{
    lotActive_ = active;
    Call(Links.SetLotActive, active);
}

void TfrmStartLot::StartLotDatalogs()
{
    const TGlobalVariable* g = Links.Settings;
    if (!g) return;
    Call(Links.StartLinkDatalogs, Trim(g->TimeStampNewLot), Trim(g->StartLotNo));
}

int TfrmStartLot::SendChangedTapeSettings(bool newLot)
{
    for (int n = 1; n <= 6; ++n) {
        if (!TapeStationChanged[size_t(n)]) continue;
        // Each refusal has told its own box; the station keeps its flag for the next send.
        bool abortRefused = false;
        if (Links.SendTapeSettings && !Links.SendTapeSettings(n, newLot, abortRefused))
            return abortRefused ? -n : n;
        TapeStationChanged[size_t(n)] = false;
    }
    TapeStationChanged.fill(false);
    return 0;
}

void TfrmStartLot::ResetScannerLog(bool clearBpl)
{
    Call(Links.ResetScannerLog, Links.Settings ? Links.Settings->ChipType : AnsiString(), clearBpl);
}

void TfrmStartLot::CompleteStationChange()
{
    // Its box waits with the message loop running: OK pressed again would book the reels and
    // send the settings twice, and End Lot would end the lot under the change.
    const station::MotionHold motion("tape station change");
    LockSelection();
    TapeStationEditMode = false;
    RefreshLotButtons();
    Box(Messages().GetMsgTapeStationChanged(), "Start Lot - Tape Station");
    Call(Links.BookPreviousReels, *this);
    SaveSettingsAndLabels();
    SendChangedTapeSettings(false);
}

bool TfrmStartLot::VisionNewLotOfOK(bool both, const AnsiString& boxCaption)
{
    const TGlobalVariable* g = Links.Settings;
    const AnsiString recipe = txtPackageType->Text();
    if (!g || recipe.empty()) return true;
    const bool a = g->ActivateVision, b = g->ActivateVision2;
    const bool twin = Links.MachineType && Links.MachineType() == 1;
    auto single = [&] {
        const bool ok = Ask(Links.VisionNewLot, false, TVisionNewLot::Single, LotNo, recipe);
        if (!ok && !boxCaption.empty())
            Box("Unable to transfer vision recipe to Vision System!", boxCaption);
        return ok;
    };
    if (twin && a && b) {
        if (both) {
            const bool ok =
                Ask(Links.VisionNewLotBoth, false, LotNo + "(A)", recipe, LotNo + "(B)", recipe);
            if (!ok) Box("Unable to transfer vision recipe to Vision System A!", boxCaption);
            return ok;
        }
        const AnsiString side = Links.DualLotSide ? Links.DualLotSide() : AnsiString();
        if (side == "A")
            return Ask(Links.VisionNewLot, false, TVisionNewLot::SideA, LotNo + "(A)", recipe);
        if (side == "B")
            return Ask(Links.VisionNewLot, false, TVisionNewLot::SideB, LotNo + "(B)", recipe);
        return true;
    }
    if (twin && (a || b)) return single();
    if (!twin && a) return single();
    return true;
}

void TfrmStartLot::SelectionToSettings()
{
    TGlobalVariable* g = Links.Settings;
    if (!g) return;
    g->MC1TestFile = txtEditLotStTesterNo1TestFile->Text();
    g->MC2TestFile = txtEditLotStTesterNo2TestFile->Text();
    g->MC1CalFile = txtEditLotStTesterNo1CalFile->Text();
    g->MC2CalFile = txtEditLotStTesterNo2CalFile->Text();
    g->ChipType = txtEditChipType->Text();
    g->ControlFile = txtEditControlFile->Text();
}

void TfrmStartLot::NewLotSettings(bool fromEdits)
{
    HeldLotNo.clear();  // the new lot starts: its number and record are its own
    TGlobalVariable* g = Links.Settings;
    if (!g) return;
    if (fromEdits) {
        g->NewLotStarting = false;
        SelectionToSettings();
    }
    g->TimeStamp = LotTimeStamp;
    g->StartLotNo = LotNo;
    g->StaffID = LotStaffID;
    g->TimeStampContinueLot = "";
    g->TimeStampEndLot = "";
    g->TimeStampNewLot = FormatDateTime("yyyymmddhhnnss", rtl::CurrentClock().Now());
    // The main window shows the new lot at once: its labels and the end of the lot's reports are
    // named after the lot it shows.
    Call(Links.ShowMainFormLot, g->ChipType, g->TimeStamp, g->StartLotNo);
}

void TfrmStartLot::SaveSettingsAndLabels()
{
    Call(Links.UpdateMainFormTapeLabels);
    Call(Links.ShowTapeSettings);
    if (Links.Settings) {
        Links.Settings->SaveDefaultSettings();
        Links.Settings->SaveLastUseData();
    }
}

void TfrmStartLot::TellMachineStatistics()
{
    if (Links.Settings && !Ask(Links.MachineDataStartLot, true, Links.Settings->StartLotNo))
        Box("Failed to transmit Start Lot Command to Machine Statistics",
            "Lot Basis Handler Report");
}

void TfrmStartLot::RefuseHostLinkLot(const AnsiString& refused)
{
    CLotID ids;
    ids.Delete(LotNo);
    ids.StartFinished();
    if (Links.Plc) Links.Plc->StopRequest = true;
    Box(refused, "Start Lot - New Lot");
    btnCancelClick(this);
    paMessage->setCaption("NEW Lot: Lot not started");
}

bool TfrmStartLot::RunLotCreation(const TLotCreation& v)
{
    // Nothing of the new lot starts inside another step's wait; its own uploads hold the machine.
    // The New Lot that brought it here holds it already.
    if (station::MotionHeldBy() != station::kNewLotStep &&
        station::RefuseMotion("Start Lot - New Lot"))
        return false;
    const station::MotionHold motion(station::kNewLotStep);
    paMessage->setCaption("NEW Lot: User click OK button");
    const bool scannerLoad = Links.ScannerLoad && Links.ScannerLoad();
    using controlfile::ScanOption;
    if (!scannerLoad && OptionBoxes[ScanOption]->Checked()) {
        paMessage->setCaption("NEW Lot: Scan option checked");
        if (!Ask(Links.ScanReelLabels, false)) {
            Box(Messages().GetMsgSelectChipTypeWithTapeData(), v.scanCancelCaption);
            if (v.cancelOnScanCancel) btnCancelClick(this);
            return false;
        }
    }
    paMessage->setCaption("NEW Lot: Uploading test program");
    const bool restart = Ask(Links.CheckControlFileRestart, false, txtEditControlFile->Text());
    if (restart) CloseMainFormAfterOK = true;
    if (!restart) {
        if (!UploadTestProgramsForNewLot()) {
            Box(Messages().GetMsgSelectChipTypeWithTapeData(), "Start Lot - ChipType Selection ");
            paMessage->setCaption("NEW Lot: Uploading test program fail");
            btnCancelClick(this);
            return false;
        }
        paMessage->setCaption("NEW Lot: Uploading test program completed");
        if (Links.Settings) Links.Settings->TestProgramVerified = true;
        if (Links.Plc) Links.Plc->CheckManualModeAllowed();
        ParseControlFile(txtEditControlFile->Text());
        if (!VisionNewLotOfOK(v.bothVisions, v.visionBoxCaption)) {
            btnCancelClick(this);
            CLotID().Delete(LotNo);
            return false;
        }
    }
    // A lot whose "LN" the PLC refused while it was prepared would count the last lot's
    // insertions and rejects: the command goes again before the lot is saved, and a second
    // refusal starts no lot.
    if (Links.Plc && NewLotCommandOwed) {
        if (!Links.Plc->SendNewLotCommand()) {
            // "LN" is the clear of the last lot's own counts: told as the bin clear is.
            RefuseHostLinkLot(TPCPLC::LotClearRefusedText(LotNo));
            return false;
        }
        NewLotCommandOwed = false;
    }
    if (!scannerLoad || v.alwaysLock) LockSelection();
    RefreshLotButtons();
    const startlot::LastLot lastLot(Links.Settings);
    NewLotSettings(true);
    SaveSettingsAndLabels();
    // The tape stations' settings and reel aborts go before the lot is anyone's: refused, the
    // stations would tape the new lot on the last lot's settings and reel count.
    if (const int station = SendChangedTapeSettings(true); station != 0) {
        lastLot.PutBack(Links.Settings, Links.ShowMainFormLot);
        RefuseHostLinkLot(TPCPLC::TapeStationRefusedText(LotNo, std::abs(station), station < 0));
        return false;
    }
    // Told before the host link's start, whose flush makes it durable with the lot: a kill just
    // after the start leaves no statistics report without its lot's name.
    TellMachineStatistics();
    if (const AnsiString refused = Links.HostLinkStartNewLot ? Links.HostLinkStartNewLot() : "";
        !refused.empty()) {
        // The refused lot is not shown, nor kept as the last lot.
        lastLot.PutBack(Links.Settings, Links.ShowMainFormLot);
        RefuseHostLinkLot(refused);
        return false;
    }
    // The lot is the station's: its ID's mark goes once the side's lot is on disk (a store that
    // cannot be written keeps the mark: the side's lot would not survive a kill).
    if (registry::Store::Flush()) CLotID().StartFinished();
    Call(Links.ReissueRecordOn);
    Call(Links.ResetBinBarcodes);
    Call(Links.ShowTapeStationTotals);
    ResetScannerLog(v.clearBpl);
    Call(Links.DetapeStartNewLot);
    if (v.trolleyAndSetValues) Call(Links.ShowTrolleyExchange);
    if (v.event101 && Ask(Links.SecsGemConnected, false)) Call(Links.SendSecsGemEvent101);
    LotStartHandshakeOfSide(Links.DualLotSide ? Links.DualLotSide() : AnsiString());
    if (v.trolleyAndSetValues) Call(Links.DownloadTapeSetValues);
    StartLotDatalogs();
    if (!v.lotActive) return true;
    MarkLotActive(true);
    EndLotInProgress = false;
    SecsGemAbortInProgress = false;
    return true;
}

void TfrmStartLot::btnOKClick(vcl::TObject*)
{
    // A station change books the reels and sends its tape settings: inside another step's wait
    // neither it nor the new lot runs.
    if (station::RefuseMotion("Start Lot")) return;
    if (StartLotMode == 1) CompleteStationChange();
    // A refused step ends OK where it stands (the scan's Cancel keeps the selection mode).
    if (StartLotMode == 2 && !RunLotCreation({})) return;
    RefreshLotButtons();
    if (!CloseMainFormAfterOK) return;
    if (Links.Plc) {
        Links.Plc->StopRequest = true;
        Links.Plc->AlarmRequest = true;
    }
    Call(Links.CloseMainForm);
}

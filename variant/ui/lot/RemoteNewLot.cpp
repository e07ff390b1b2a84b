// The lots the hosts start without the operator: the QM host's new lot and chip-type
// re-registration ("NP", "RR", "LNP;") and the SECS/GEM host's new lot, remote (PP-SELECT) and
// offline (its dialog). Each works on the lot start form without showing it and answers a code.
#include "core/GlobalVariable.h"
#include "model/LotID.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/db/DBGrids.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "station/MotionHold.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/LastLot.h"
#include "ui/lot/StartLotCommon.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

using startlot::Ask;
using startlot::Call;

namespace {

constexpr int kReelScannedGroup = 10;  // DB52.DBX160.0 to DBX160.5

// The register's answer to a host's lot ID, 0 to 4 before the creation's own codes. A host's ID
// passes the operator's lot-ID check before the register is touched, and an ID already
// registered is refused: a second lot under one ID would mix two lots' records.
int RegisterHostLotId(const AnsiString& lotId)
{
    if (lotId.empty()) return 1;
    if (!CLotID::HasOnlyValidChars(lotId)) return 4;
    CLotID ids;
    if (!ids.IsFree(lotId)) return Trim(lotId).empty() ? 4 : 2;
    try {
        return ids.CreateStarting(lotId) ? 0 : 3;
    } catch (const CLotID::EInvalidLotID&) {
        return 4;
    } catch (const CLotID::ELotIDNotAvailable&) {
        return 5;
    } catch (const CLotID::ESystemResourcesError&) {
        return 6;
    }
}

// A host's lot step refused inside another step's wait: the host hears why (a box would hold
// its answer).
AnsiString HostStepRefusal(const AnsiString& step)
{
    return "Unable to perform this action as " + step + " is in progress !";
}

}  // namespace

int TfrmStartLot::RegisterRemoteLotId(const AnsiString& lotId) { return RegisterHostLotId(lotId); }

int TfrmStartLot::RegisterSecsGemLotId(const AnsiString& lotId) { return RegisterHostLotId(lotId); }

bool TfrmStartLot::LoadTesterFilesOfChipType()
{
    const AnsiString chipType = txtEditChipType->Text();
    if (chipType.empty() || !Links.ChipTypeRecord) return false;
    const std::optional<TChipTypeRecord> record = Links.ChipTypeRecord(chipType);
    if (!record) return false;
    vcl::TEdit* const edits[] = {txtEditLotStTesterNo1TestFile, txtEditLotStTesterNo1CalFile,
                                 txtEditLotStTesterNo2TestFile, txtEditLotStTesterNo2CalFile};
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<AnsiString>& field = record->testerFiles[i];
        edits[i]->setText(field.value_or(""));
        if (!field) return false;
    }
    return true;
}

void TfrmStartLot::CloseProductDirectory()
{
    Call(Links.CloseProductDirectory);
    LockSelection();
}

void TfrmStartLot::btnSecsGemNewLotClick(vcl::TObject*) { Call(Links.ShowSecsGemNewLotDialog); }

void TfrmStartLot::PrepareForHostLot(const AnsiString& trace)
{
    // The last lot's close is completed before anything of the new lot changes its counts.
    CompleteInterruptedEndLot();
    Call(Links.Trace, trace);
    Call(Links.RefreshProductTables);
    LoadRunningLotSelection();
    TapeStationChanged.fill(false);
    ParseControlFile(txtEditControlFile->Text());
}

bool TfrmStartLot::HoldAndOpenDirectory()
{
    if (Links.Plc) {
        Links.Plc->StopRequest = true;
        Links.Plc->AlarmRequest = true;
    }
    // A product set the station cannot read would start a lot on chip types nobody can check.
    if (!Ask(Links.OpenProductDirectory, true)) return false;
    LockSelection();
    ShowTapeStationStates();
    for (int n = 1; n <= 8; ++n) ResetStationSlot(n);
    Call(Links.UploadAndCheckProgramsQuiet);
    Call(Links.PurgeDetapeFiles);
    return true;
}

void TfrmStartLot::LoadChipTypeRecord(const AnsiString& chipType, const TChipTypeRecord& record)
{
    txtEditChipType->setText(chipType);
    txtEditControlFile->setText(record.controlFile.value_or(""));
    ParseControlFile(txtEditControlFile->Text());
    for (vcl::TEdit* e : {txtEditLotStTesterNo1TestFile, txtEditLotStTesterNo2TestFile,
                          txtEditLotStTesterNo1CalFile, txtEditLotStTesterNo2CalFile})
        e->setText("");
    Call(Links.QuerySubTypes);
    StartLotMode = 2;
}

bool TfrmStartLot::LoadHostChipType(const AnsiString& chipType, const AnsiString& trace)
{
    const std::optional<TChipTypeRecord> record =
        Links.ChipTypeRecord ? Links.ChipTypeRecord(chipType) : std::nullopt;
    if (!record) return false;
    Call(Links.Trace, trace);
    LoadChipTypeRecord(chipType, *record);
    return true;
}

int TfrmStartLot::HostVisionNewLot(const AnsiString& side, const AnsiString& chipType,
                                   const AnsiString& productNo)
{
    const TGlobalVariable* g = Links.Settings;
    if (!g) return 0;
    const AnsiString recipe = txtPackageType->Text();
    const bool a = g->ActivateVision, b = g->ActivateVision2;
    int failed = 0;
    if (Links.MachineType && Links.MachineType() == 1) {
        if (a && b && !recipe.empty()) {
            if (side == "A" &&
                !Ask(Links.VisionNewLot, false, TVisionNewLot::SideARemote, LotNo + "(A)", recipe))
                failed = 5;
            if (side == "B" &&
                !Ask(Links.VisionNewLot, false, TVisionNewLot::SideBRemote, LotNo + "(B)", recipe))
                failed = 5;
        } else if (a != b && !recipe.empty()) {
            if (!Ask(Links.VisionNewLot, false, TVisionNewLot::SingleRemote, LotNo, recipe))
                failed = 6;
        }
    } else if (a) {
        if (!recipe.empty() &&
            !Ask(Links.VisionNewLot, false, TVisionNewLot::SingleRemote, LotNo, recipe))
            failed = 7;
    } else if (Ask(Links.VisionPcConnected, false)) {
        if (!Ask(Links.VisionNewLotOverTcp, false, LotNo, productNo, chipType)) failed = 7;
    }
    if (failed) CLotID().Delete(LotNo);
    return failed;
}

void TfrmStartLot::HostLotSettings(bool newLot, const AnsiString& lotId)
{
    LockSelection();
    TGlobalVariable* g = Links.Settings;
    if (!g) return;
    SelectionToSettings();
    const TDateTime now = rtl::CurrentClock().Now();
    g->TimeStamp = FormatDateTime("mm/d/yyyy h:nn:ss ampm", now);
    if (newLot) g->StartLotNo = lotId;
    g->TimeStampContinueLot = "";
    g->TimeStampEndLot = "";
    g->TimeStampNewLot = FormatDateTime("yyyymmddhhnnss", now);
    Call(Links.ShowMainFormLot, g->ChipType, g->TimeStamp, g->StartLotNo);
    SaveSettingsAndLabels();
}

int TfrmStartLot::HostNewLotSteps(HostKind kind, const AnsiString& chipType,
                                  const AnsiString& lotId, const AnsiString& side,
                                  const AnsiString& productNo)
{
    const bool qm = kind == HostKind::Qm;
    TGlobalVariable* g = Links.Settings;
    HostLotRefusal.clear();
    if (qm) Call(Links.PostProgramError, "QM: Remote creating New Lot!!");
    // With dual lot the lot's side-dependent steps (vision, lot-side handshake) follow the side
    // the lot goes to: the QM order's, pressed in the dialog, or the SECS/GEM host's current one
    // (its orders name none).
    AnsiString lotSide = side;
    if (Ask(Links.DualLotActive, false)) {
        if (qm) Call(Links.SelectDualLotSide, side, true);
        lotSide = Links.DualLotSide ? Links.DualLotSide() : side;
        if (qm) setCaption("Start Lot - Side " + lotSide);
    }
    // The side's running lot refuses the order before its machine, stations, programs and
    // detape files are touched.
    if (LotOpen()) return 2;
    // A new lot the operator left waiting never starts now: its number goes back first.
    GiveBackNewLot();
    PrepareForHostLot(qm ? "IN STARTLOT - REMOTE" : "IN STARTLOT - SECSGEM REMOTE");
    if (!HoldAndOpenDirectory()) return 4;
    Call(Links.Trace, qm ? "NEW LOT - REMOTE" : "NEW LOT - SECSGEM REMOTE");
    try {
        if (Links.Plc) Links.Plc->ReadYieldDataQuiet();
    } catch (...) {
        return 3;
    }
    // A host lot's start that a kill cut short left its ID marked: it goes back now, unless a
    // lot side took the lot after all.
    CLotID().ReleaseUnfinishedStart(Links.HostLinkHoldsLotId);
    const int registered = qm ? RegisterRemoteLotId(lotId) : RegisterSecsGemLotId(lotId);
    if (registered != 0) return 10 + registered;
    // From here every refusal, and a failure that throws, gives the ID back to the register:
    // the host's retry of the same lot must not find its own ID taken. A kill gives it back at
    // the next host lot's start, by the mark.
    struct GiveBackUnlessTaken {
        const AnsiString& id;
        bool taken = false;
        ~GiveBackUnlessTaken()
        {
            if (taken) return;
            try {
                CLotID ids;
                ids.Delete(id);
                ids.StartFinished();
            } catch (...) {
            }
        }
    } registration{lotId};
    Call(Links.Trace, "NEW LOT-NEW TP - REMOTE");
    NewLotNewTestProgram(false);
    // That put the window into the chip-type selection: whatever the host is answered, an open
    // window gets its lot buttons back, so its OK never starts the host's lot a second time, nor
    // a lot the host's start gave up.
    struct LotButtonsBack {
        TfrmStartLot& form;
        ~LotButtonsBack()
        {
            try {
                form.LockSelection();
                form.RefreshLotButtons();
            } catch (...) {
            }
        }
    } buttons{*this};
    if (!LoadHostChipType(chipType, qm ? "CHIPTYPE DBLCLK - REMOTE Selected"
                                       : "CHIPTYPE DOUBLE CLICK - REMOTE Selected"))
        return 4;
    if (qm) {
        if (!LoadTesterFilesOfChipType() ||
            !Ask(Links.UploadTestProgramsOfEdits, false, false, false))
            return 8;
    } else if (!LoadTesterFilesOfChipType()) {
        return 8;
    }
    if (g) g->TestProgramVerified = true;
    if (qm && Links.Plc) Links.Plc->CheckManualModeAllowed();
    ParseControlFile(txtEditControlFile->Text());
    LotNo = lotId;
    if (const int vision = HostVisionNewLot(lotSide, chipType, productNo)) return vision;
    if (!qm) {
        Call(Links.PostProgramError, "SECSGEM: Remote creating New Lot!!");
        if (Links.Plc) Links.Plc->CheckManualModeAllowed();
    }

    // A lot whose "LN" the PLC refused while it was prepared would count the last lot's
    // insertions and rejects: the command goes again before the lot is the station's, and a
    // second refusal starts no lot. The manual-mode check after the upload let the machine go: a
    // refused lot holds it again.
    if (Links.Plc && NewLotCommandOwed) {
        if (!Links.Plc->SendNewLotCommand()) {
            Links.Plc->StopRequest = true;
            HostLotRefusal = TPCPLC::LotCommandRefusedText(lotId);
            return 3;
        }
        NewLotCommandOwed = false;
    }
    const startlot::LastLot lastLot(g);
    // The SECS/GEM host's lot record is the lot's traveller: its quantity is the lot's input. A
    // QM order brings no quantity, so the lot has none rather than the last lot's.
    if (g) g->LotInputQuantity = !qm && Links.SecsGemLotQty ? Links.SecsGemLotQty() : AnsiString();
    HostLotSettings(true, lotId);
    // A lot whose clear the PLC refused (or that the host link refused, or whose tape stations'
    // settings or reel aborts the PLC refused) is not the station's: its ID goes back, the
    // machine stays held and the last lot is the one shown.
    // The host hears the reason the operator's own New Lot would show.
    if (const int station = SendChangedTapeSettings(true); station != 0) {
        HostLotRefusal = TPCPLC::TapeStationRefusedText(lotId, std::abs(station), station < 0);
    } else {
        // Told before the host link's start, whose flush makes it durable with the lot, as the
        // operator's start does: a kill just after the start leaves the lot with its statistics.
        TellMachineStatistics();
        // The hosts' announcements go with the lot into the start's flush (a refusal after it
        // gives them up).
        Call(Links.OweHostLotStart, kind != HostKind::Qm);
        if (Links.HostLinkStartNewLot) HostLotRefusal = Links.HostLinkStartNewLot();
    }
    if (!HostLotRefusal.empty()) {
        if (Links.Plc) Links.Plc->StopRequest = true;
        lastLot.PutBack(g, Links.ShowMainFormLot);
        return 3;
    }
    // The lot is the station's from here on: its ID stays registered, and its mark goes once
    // the side's lot is on disk.
    registration.taken = true;
    // A store that cannot be written keeps the mark: the side's lot would not survive a kill.
    if (registry::Store::Flush()) CLotID().StartFinished();
    Call(Links.ReissueRecordOn);
    Call(Links.ResetBinBarcodes);
    Call(Links.ShowTapeStationTotals);
    ResetScannerLog(true);
    if (kind == HostKind::SecsGemOffline) {
        btnChangeStation->setEnabled(true);
    } else {
        Call(Links.Trace, qm ? "REMOTE - CLOSE FORM" : "SECSGEM REMOTE - CLOSE FORM");
        CloseProductDirectory();
        btnChangeStation->setEnabled(true);
    }
    if (qm && QMMaster() && Ask(Links.PrerunActive, false))
        Call(Links.PostProgramError, "QM: Prerun in Active!!");
    LotStartHandshakeOfSide(lotSide);
    Call(Links.DetapeStartNewLot);
    Call(Links.ShowTrolleyExchange);
    Call(Links.DownloadTapeSetValues);
    if (Ask(Links.ForceNewTapeReelScan, false) && Links.UserSettings) {
        for (int n = 0; n < 6; ++n)
            Links.UserSettings->SetHandshakeBit(kReelScannedGroup, std::uint8_t(1u << n), false);
        Links.UserSettings->WriteUserSettings();
    }
    StartLotDatalogs();
    if (qm) {
        // The SECS/GEM link marks its lot active itself once it has told its hosts.
        MarkLotActive(true);
    }
    EndLotInProgress = false;
    SecsGemAbortInProgress = false;
    if (!qm) Call(Links.ClearColletLotCounters);
    return 0;
}

int TfrmStartLot::HostNewLot(HostKind kind, const AnsiString& chipType, const AnsiString& lotId,
                             const AnsiString& side, const AnsiString& productNo)
{
    // A host's lot that came inside another step's wait (an end lot's, a bag label's) is refused
    // with the reason, no box: the host waits for its answer. The start's own waits run the
    // window's events, so it holds the machine: End Lot, the run strip and the references
    // pressed meanwhile are refused.
    HostLotRefusal.clear();
    if (const AnsiString step = station::HostStepBlockedBy(); !step.empty()) {
        HostLotRefusal = HostStepRefusal(step);
        return 3;
    }
    const station::MotionHold motion(station::kHostLotStep);
    // The host waits for its answer: a failure nothing else catches is answered too.
    try {
        return HostNewLotSteps(kind, chipType, lotId, side, productNo);
    } catch (const std::exception& e) {
        paMessage->setCaption(AnsiString("Host new lot failed: ") + e.what());
    } catch (...) {
        paMessage->setCaption("Host new lot failed");
    }
    return kRemoteLotFailed;
}

bool TfrmStartLot::HostLotRunning(const AnsiString& lotId) const
{
    const TGlobalVariable* g = Links.Settings;
    return g && UpperCase(Trim(g->StartLotNo)) == UpperCase(Trim(lotId)) &&
           Links.HostLinkHoldsLotId && Links.HostLinkHoldsLotId(lotId);
}

int TfrmStartLot::RemoteNewLot(const AnsiString& chipType, const AnsiString& lotId,
                               const AnsiString& side, const AnsiString&,
                               const AnsiString& productNo, const AnsiString&)
{
    return HostNewLot(HostKind::Qm, chipType, lotId, side, productNo);
}

int TfrmStartLot::RemoteSecsGemNewLot(const AnsiString& chipType, const AnsiString& lotId,
                                      const AnsiString& side, const AnsiString& productNo)
{
    return HostNewLot(HostKind::SecsGemRemote, chipType, lotId, side, productNo);
}

int TfrmStartLot::OfflineSecsGemNewLot(const AnsiString& chipType, const AnsiString& lotId,
                                       const AnsiString& side, const AnsiString& productNo)
{
    return HostNewLot(HostKind::SecsGemOffline, chipType, lotId, side, productNo);
}

int TfrmStartLot::RemoteReRegisterChipType(const AnsiString& chipType, const AnsiString& side)
{
    if (const AnsiString step = station::HostStepBlockedBy(); !step.empty()) {
        HostLotRefusal = HostStepRefusal(step);
        return 3;
    }
    const station::MotionHold motion(station::kHostLotStep);
    try {
        Call(Links.PostProgramError, "QM: Remote re-registering new ChipType!!");
        PrepareForHostLot("IN STARTLOT - REMOTE");
        // The dialog takes the host's side too: the clears and names follow one side.
        if (Ask(Links.DualLotActive, false)) Call(Links.SelectDualLotSide, side, true);
        if (!HoldAndOpenDirectory()) return 4;
        Call(Links.Trace, "NEW LOT - REMOTE");
        // Refused, the side keeps its chip type and counts as they were.
        if (Links.Plc && !Links.Plc->SendNewLotClearCommand()) return 3;
        if (!LoadHostChipType(chipType, "CHIPTYPE DBLCLK - REMOTE Selected")) return 4;
        if (!LoadTesterFilesOfChipType() ||
            !Ask(Links.UploadTestProgramsOfEdits, false, false, false))
            return 8;
        TGlobalVariable* g = Links.Settings;
        if (g) g->TestProgramVerified = true;
        if (Links.Plc) Links.Plc->CheckManualModeAllowed();
        ParseControlFile(txtEditControlFile->Text());

        HostLotSettings(false, "");
        // A re-registration whose clear the PLC refused leaves the side as it was.
        if (Links.HostLinkReRegisterChipType && !Links.HostLinkReRegisterChipType().empty())
            return 3;
        Call(Links.ReissueRecordOn);
        TellMachineStatistics();
        Call(Links.ResetBinBarcodes);
        SendChangedTapeSettings(true);
        ResetScannerLog(true);
        Call(Links.Trace, "REMOTE - CLOSE FORM");
        CloseProductDirectory();
        if (QMMaster() && Ask(Links.PrerunActive, false))
            Call(Links.PostProgramError, "QM: Prerun in Active!!");
        Call(Links.DetapeStartNewLot);
        Call(Links.ShowTrolleyExchange);
        Call(Links.DownloadTapeSetValues);
        MarkLotActive(true);
        StartLotDatalogs();
        EndLotInProgress = false;
        SecsGemAbortInProgress = false;
        return 0;
    } catch (...) {
        paMessage->setCaption("Host chip-type re-registration failed");
        return kRemoteLotFailed;
    }
}

int TfrmStartLot::RemotePreRunBeginLot(const AnsiString& chipType)
{
    if (const AnsiString step = station::HostStepBlockedBy(); !step.empty()) {
        HostLotRefusal = HostStepRefusal(step);
        return 3;
    }
    const station::MotionHold motion(station::kHostLotStep);
    try {
        Call(Links.PostProgramError, "QM: Remote creating PreRun Begin Lot!!");
        // A pre-run asks the operator nothing: no new-lot dialog, the chip type the host's.
        Call(Links.Trace, "IN STARTLOT - REMOTE PRERUN");
        Call(Links.RefreshProductTables);
        if (Ask(Links.DualLotActive, false)) Call(Links.SelectDualLotSide, "A", true);
        if (LotOpen()) return 2;
        if (!Links.ChipTypeRecord || !Links.ChipTypeRecord(chipType)) return 4;
        try {
            if (Links.Plc) Links.Plc->ReadYieldDataQuiet();
        } catch (...) {
            return 3;
        }
        if (Links.Plc) {
            Links.Plc->StopRequest = true;
            Links.Plc->AlarmRequest = true;
            // A pre-run lot whose "LN" the PLC refused would count the last lot's insertions and
            // rejects.
            if (!Links.Plc->SendNewLotCommand()) return 3;
        }
        TGlobalVariable* g = Links.Settings;
        if (g) g->TestProgramVerified = false;
        if (!Ask(Links.OpenProductDirectory, true)) return 4;
        if (!LoadHostChipType(chipType, "CHIPTYPE DBLCLK - REMOTE Selected")) return 4;
        if (!LoadTesterFilesOfChipType()) return 8;
        if (g) g->TestProgramVerified = true;
        if (Links.Plc) Links.Plc->CheckManualModeAllowed();
        ParseControlFile(txtEditControlFile->Text());
        HostLotSettings(true, "PreRun");
        Call(Links.Trace, "REMOTE - CLOSE FORM");
        CloseProductDirectory();
        if (QMMaster() && Ask(Links.PrerunActive, false))
            Call(Links.PostProgramError, "QM: Prerun in Active!!");
        return 0;
    } catch (...) {
        paMessage->setCaption("Host pre-run begin failed");
        return kRemoteLotFailed;
    }
}

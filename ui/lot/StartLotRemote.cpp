// Lots the QM host starts through a tester link: "NP" a new lot, "RR" a new chip type, "PB" a
// pre-run. No box waits for an operator; every refusal is a code the tester form sends back.
// What refuses the command (a lot running, an unknown chip type, a lot number that cannot be
// registered) is decided before anything changes: a refused "NP" leaves a running lot running.
#include "core/GlobalVariable.h"
#include "core/LotIdentity.h"
#include "core/StringTable.h"
#include "hostlink/DualLotSelection.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/Orvonet.h"
#include "links/tester/Tester.h"
#include "links/tester/TesterQMBindings.h"
#include "links/vision/Vision.h"
#include "links/vision/VitCommVision.h"
#include "model/CreateNewLot.h"
#include "model/LotManagement.h"
#include "hostlink/LotManager.h"
#include "model/QuelmMaster.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "reports/MachineData.h"
#include "model/DMChip.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/StartLotScanFiles.h"
#include "station/MotionHold.h"
#include "station/Station.h"

#include <exception>

namespace {

void Post(const AnsiString& text)
{
    if (StationErrors()) StationErrors()->PostProgramError(text);
}

// The product directory unfiltered, on the row of the chip type; null when it has none.
db::TTable* ChipRow(const AnsiString& chipType)
{
    db::TTable* t = clsDMChip ? clsDMChip->dboTableTestCfg.get() : nullptr;
    if (!t) return nullptr;
    try {
        if (!t->Active()) t->Open();
        if (t->Filtered()) t->setFiltered(false);
        return t->Locate("ChipType", chipType) ? t : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The folder is the register: a register object made here sees the dialog's numbers, and makes
// the folder when it is missing.
CLotID Register() { return CLotID(); }

// The register's answer for a host's lot number without registering it: 0 free, else the code.
int CheckRemoteLotId(const AnsiString& lotId)
{
    if (lotId.empty()) return 1;
    const AnsiString id = Trim(lotId);
    if (id.empty()) return 2;
    // The number names "LotID.DB\" and "Report\" files: only a safe name is taken.
    bool safe = true;
    for (char c : UpperCase(id))
        safe = safe && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-');
    try {
        rtl::SafeFileName(id);
    } catch (const std::exception&) {
        safe = false;
    }
    if (!safe) return 4;
    return Register().IsFree(id) ? 0 : 2;
}

// Whether the lot ID is a lot side's (its lot open or ended, by the ID alone or with its dual-lot
// side suffix) or lot management's running lot: a start that got that far is not given back.
bool LotIdHeld(const AnsiString& lotId, const CLotManagement* management, const AnsiString& running)
{
    const AnsiString id = UpperCase(Trim(lotId));
    if (management && management->ActivateLotManagement && management->IsLotRunning &&
        UpperCase(Trim(running)) == id)
        return true;
    for (const COrvoNet* side :
         {frmTester ? frmTester->OrvoNet1 : nullptr, frmTester ? frmTester->OrvoNet2 : nullptr}) {
        if (!side) continue;
        const AnsiString held = UpperCase(Trim(side->LotID));
        if (held == id || held == id + "_SIDEA" || held == id + "_SIDEB") return true;
    }
    return false;
}

}  // namespace

void TfrmStartLot::ReleaseUnfinishedLotStart()
{
    const AnsiString running = Settings ? Settings->StartLotNo : AnsiString();
    Register().ReleaseUnfinishedStart([&](const AnsiString& id) {
        // The operator's new lot waiting on its steps holds its number too.
        return LotIdHeld(id, LotManagement, running) ||
               (NewLotNumberHeld && UpperCase(Trim(NewLotNo)) == UpperCase(Trim(id)));
    });
}

void TfrmStartLot::LotStartTaken()
{
    if (registry::Store::Flush()) Register().StartFinished();
}

int TfrmStartLot::RegisterRemoteLotId(const AnsiString& lotId)
{
    if (const int code = CheckRemoteLotId(lotId)) return code;
    try {
        return Register().CreateStarting(Trim(lotId)) ? 0 : 3;
    } catch (const CLotID::EInvalidLotID&) {
        return 4;
    } catch (const CLotID::ELotIDNotAvailable&) {
        return 5;
    } catch (const CLotID::ESystemResourcesError&) {
        return 6;
    }
}

void TfrmStartLot::UploadAndCheckHostProgramsQuiet()
{
    // No box: no operator answers one for the host's lot.
    if (frmOrvonet) frmOrvonet->UploadAndCheckProgramsQuiet();
    // The detape files age out with the host link's own temporary copies just emptied.
    lotstart::PurgeDetapeFiles();
}

bool TfrmStartLot::RemoteSideRunning() const
{
    // Lot management's run permission is also set before its first lot: only an open lot
    // refuses the host.
    if (LotManagement && LotManagement->ActivateLotManagement) return LotManagement->IsLotRunning;
    return HostSide && HostSide->AllowMachineToRun;
}

bool TfrmStartLot::RemoteSideBusy(const AnsiString& side)
{
    // The last lot's end is completed before anything of the new lot changes its counts.
    CompleteInterruptedEndLot();
    RefreshMachineInfo();
    RemoteSelectSide(side);
    return RemoteSideRunning();
}

bool TfrmStartLot::RemoteLotRunning(const AnsiString& lotId) const
{
    const AnsiString running = Settings ? Settings->StartLotNo : AnsiString();
    return RemoteSideRunning() && UpperCase(Trim(running)) == UpperCase(Trim(lotId)) &&
           LotIdHeld(lotId, LotManagement, running);
}

void TfrmStartLot::RemoteSelectSide(const AnsiString& side)
{
    CLotManager* manager = frmTester ? frmTester->LotManager : nullptr;
    if (!manager || !manager->IsDualLotActive()) return;
    SideText = side == "A" ? "A" : "B";
    // The caption names the side the lot goes to, also for an order that names none.
    setCaption("Start Lot - Side " + SideText);
    // The host's side is the lot-side dialog's choice, as the operator's would be: the host
    // link names the lot and clears the PLC's counters by it.
    if (frmDualLotSelection) {
        if (SideText == "A")
            frmDualLotSelection->btnLotSelectAClick(nullptr);
        else
            frmDualLotSelection->btnLotSelectBClick(nullptr);
    }
    manager->SelectSide(SideText);
    HostSide = manager->CurrentSide;
}

bool TfrmStartLot::RemoteChipType(const AnsiString& chipType)
{
    db::TTable* t = ChipRow(chipType);
    if (!t) return false;
    txtEditChipType->setText(chipType);
    const db::TField* f = t->FieldByName("ControlFile");
    txtEditControlFile->setText(f && !f->IsNull() ? f->AsString() : AnsiString());
    ParseControlFile(txtEditControlFile->Text());
    return true;
}

void TfrmStartLot::RemoteFinish(const AnsiString& lotText)
{
    // The steps are bound here too: a host's lot may be the first since the program started.
    BindSteps();
    LockSelection();
    if (Settings) {
        TGlobalVariable& g = *Settings;
        g.MC1TestFile = txtEditLotStTesterNo1TestFile->Text();
        g.MC2TestFile = txtEditLotStTesterNo2TestFile->Text();
        g.MC1CalFile = txtEditLotStTesterNo1CalFile->Text();
        g.MC2CalFile = txtEditLotStTesterNo2CalFile->Text();
        g.ChipType = txtEditChipType->Text();
        g.ControlFile = txtEditControlFile->Text();
        g.TimeStamp = FormatDateTime("mm/d/yyyy h:mm:ss ampm", Now());
        g.TimeStampContinueLot.clear();
        g.TimeStampEndLot.clear();
        if (!lotText.empty()) g.StartLotNo = lotText;
        if (Steps.UpdateMainFormTapeLabels) Steps.UpdateMainFormTapeLabels();
        if (Steps.ShowTapeSettings) Steps.ShowTapeSettings();
        g.SaveDefaultSettings();
        g.SaveLastUseData();
    }
    // The main window shows the host's lot as it shows the operator's: its close keeps that
    // number as the last lot and the end lot's reports are named after it.
    if (StationMain()) StationMain()->ShowLotIdentity();
    if (frmTester && frmTester->OrvoNet1 && frmTester->OrvoNet1->LotPrerunActive &&
        frmTester->QuelmMaster && frmTester->QuelmMaster->Activated)
        Post("QM: Prerun in Active!!");
}

int TfrmStartLot::RemoteNewLot(const AnsiString& chipType, const AnsiString& lotId,
                               const AnsiString& side)
{
    Post("QM: Remote creating New Lot!!");
    // Not inside another step's wait (a box would hold the host's answer); its own waits hold
    // the machine, so End Lot and the run strip pressed meanwhile are refused.
    if (!station::HostStepBlockedBy().empty()) return 3;
    const station::MotionHold motion(station::kHostLotStep);
    if (RemoteSideBusy(side)) return 2;
    // A new lot the operator left waiting never starts now: its number goes back first.
    GiveBackNewLot();
    if (!ChipRow(chipType)) return 4;
    // A host lot's start that a kill cut short left its number marked: it goes back before the
    // number is looked at, so the host's repeated order of that lot finds it free.
    ReleaseUnfinishedLotStart();
    if (const int code = CheckRemoteLotId(lotId)) return 10 + code;

    if (!HoldAndReadYield()) return 3;
    ResetStations();
    UploadAndCheckHostProgramsQuiet();
    if (const int code = RegisterRemoteLotId(lotId)) return 10 + code;
    const AnsiString lot = Trim(lotId);
    // The start below puts the start-lot window into the chip-type selection: an open window is
    // given back its lot buttons, so its OK never starts the host's lot a second time, nor a lot
    // the host's start gave up.
    const auto release = [&](int code) {
        CLotID ids = Register();
        ids.Delete(lot);
        ids.StartFinished();
        LockSelection();
        SetButtonsByLotState();
        return code;
    };
    NewLotNewTestProgram(false);
    if (!RemoteChipType(chipType)) return release(4);
    for (vcl::TEdit* e : {txtEditLotStTesterNo1TestFile, txtEditLotStTesterNo2TestFile,
                          txtEditLotStTesterNo1CalFile, txtEditLotStTesterNo2CalFile})
        e->setText("");
    QuerySubTypes();
    StartLotMode = 2;
    if (!TransmitTestProgramsQuiet()) return release(8);
    if (Settings) Settings->TestProgramVerified = true;
    if (Plc) Plc->CheckManualModeAllowed();
    ParseControlFile(txtEditControlFile->Text());
    NewLotNo = lot;

    // The vision recipe: the package of the control codes.
    const AnsiString package = txtPackageType->Text();
    if (frmVision && Settings && !package.empty()) {
        const bool v1 = Settings->ActivateVision, v2 = Settings->ActivateVision2;
        if (MachineInfo.machineType == 1) {
            if (v1 && v2 &&
                !frmVision->StartNewLotBothVisionsRemote(lot + "(A)", package, lot + "(B)",
                                                         package))
                return release(5);
            if (v1 != v2 && !frmVision->StartNewLotRemote(lot, package)) return release(6);
        } else {
            if (v1 && !frmVision->StartNewLotRemote(lot, package)) return release(7);
            if (v2 && frmVision->VitVision2 &&
                !frmVision->StartNewLotByTagRemote(lot, package, frmVision->VitVision2->Tag()))
                return release(9);
        }
    }
    // From here the operator's lot start steps: the lot registered, the tape stations, the
    // scanner log, the lot files and datalogs. The host owns the bin maps ("NP" at the testers
    // that need it clears them first), so they are left as they are.
    const TLotIdentity lastLot = Settings ? TLotIdentity::Of(*Settings) : TLotIdentity();
    // The host's order brings no input quantity: the lot has none rather than the last lot's.
    if (Settings) Settings->LotInputQuantity.clear();
    RemoteFinish(lot);
    // A lot whose clear the PLC refused, or that the host link refused, is not the station's.
    if (!RegisterNewLot()) {
        if (Plc) Plc->StopRequest = true;
        if (Settings) lastLot.PutBack(*Settings);
        if (StationMain()) StationMain()->ShowLotIdentity();
        return release(3);
    }
    LotStartTaken();
    RunNewLotTapeSteps();
    LogLotStartedToScanner();
    RunNewLotFinishingSteps(false);
    NewLotPending = false;
    SetButtonsByLotState();
    SetSideBit();
    return 0;
}

int TfrmStartLot::RemoteReRegisterChipType(const AnsiString& chipType, const AnsiString& side)
{
    Post("QM: Remote re-registering new ChipType!!");
    // Not inside another step's wait (a box would hold the host's answer); its own waits hold
    // the machine, so End Lot and the run strip pressed meanwhile are refused.
    if (!station::HostStepBlockedBy().empty()) return 3;
    const station::MotionHold motion(station::kHostLotStep);
    RefreshMachineInfo();
    RemoteSelectSide(side);
    if (!ChipRow(chipType)) return 4;
    if (Plc) {
        Plc->StopRequest = true;
        Plc->AlarmRequest = true;
        // Refused, the side keeps its chip type and counts as they were.
        if (!Plc->SendNewLotClearCommand()) return 3;
    }
    ResetStations();
    UploadAndCheckHostProgramsQuiet();
    RemoteChipType(chipType);
    for (vcl::TEdit* e : {txtEditLotStTesterNo1TestFile, txtEditLotStTesterNo2TestFile,
                          txtEditLotStTesterNo1CalFile, txtEditLotStTesterNo2CalFile})
        e->setText("");
    QuerySubTypes();
    StartLotMode = 2;
    if (!TransmitTestProgramsQuiet()) return 8;
    if (Settings) Settings->TestProgramVerified = true;
    if (Plc) Plc->CheckManualModeAllowed();
    ParseControlFile(txtEditControlFile->Text());
    RemoteFinish("");
    // The lot keeps its number and files; the host link's side takes the new chip type with its
    // bins and the testers' records reset.
    // A re-registration whose clear the PLC refused leaves the side as it was.
    if (!(LotManagement && LotManagement->ActivateLotManagement) && HostSide &&
        !RunHostReRegistration())
        return 3;
    if (Steps.ReissueRecordOn) Steps.ReissueRecordOn();
    // The lot runs on: the machine statistics are not told of a lot start (theirs would clear
    // the running lot's figures), its count totals stay as shown, its lot files and loggers stay
    // open.
    RunNewLotTapeSteps(false);
    LogLotStartedToScanner(" ,Lot Re-registered.");
    if (Steps.StartDetapeLot) Steps.StartDetapeLot();
    if (Steps.StartTcpTestDatalogs) Steps.StartTcpTestDatalogs();
    return 0;
}

int TfrmStartLot::RemotePreRunBeginLot(const AnsiString& chipType)
{
    Post("QM: Remote creating PreRun Begin Lot!!");
    // Not inside another step's wait (a box would hold the host's answer); its own waits hold
    // the machine, so End Lot and the run strip pressed meanwhile are refused.
    if (!station::HostStepBlockedBy().empty()) return 3;
    const station::MotionHold motion(station::kHostLotStep);
    RefreshMachineInfo();
    RemoteSelectSide("A");
    if (RemoteSideRunning()) return 2;
    db::TTable* row = ChipRow(chipType);
    if (!row) return 4;
    if (!HoldAndReadYield()) return 3;
    // A pre-run lot whose "LN" the PLC refused would count the last lot's insertions and rejects.
    if (Plc && !Plc->SendNewLotCommand()) return 3;
    if (Settings) Settings->TestProgramVerified = false;
    EnableSelectionButtons();
    RemoteChipType(chipType);
    row = ChipRow(chipType);
    // Fields in the order the sites read them; k is the number the box names.
    const struct {
        const char* field;
        vcl::TEdit* edit;
        int k;
    } sites[] = {{"ZU300No1TestFile", txtEditLotStTesterNo1TestFile, 1},
                 {"ZU300No1CalFile", txtEditLotStTesterNo1CalFile, 3},
                 {"ZU300No2TestFile", txtEditLotStTesterNo2TestFile, 2},
                 {"ZU300No2CalFile", txtEditLotStTesterNo2CalFile, 4}};
    for (const auto& s : sites) {
        // An empty field is a product without that program (one tester, no calibration): only
        // a field the table does not hold, or cannot read, is told.
        AnsiString text;
        bool read = false;
        try {
            const db::TField* f = row ? row->FieldByName(s.field) : nullptr;
            read = f != nullptr;
            if (f && !f->IsNull()) text = f->AsString();
        } catch (const std::exception&) {
            read = false;
        }
        s.edit->setText(text);
        if (read) continue;
        vcl::Dialogs::MessageBox(
            CStringTable::LoadStr(509) + IntToStr(s.k) + CStringTable::LoadStr(510),
            "Start Lot - Test " + IntToStr(s.k), vcl::MB_OK);
    }
    QuerySubTypes();
    if (Settings) Settings->TestProgramVerified = true;
    if (Plc) Plc->CheckManualModeAllowed();
    ParseControlFile(txtEditControlFile->Text());
    RemoteFinish("PreRun");
    // The pre-run's lot starts its logs as every new lot does, through the same steps: the bin
    // scans, each datalogging TCP tester's datalog under the lot and the detapers afresh.
    if (Steps.ResetBinBarcodes) Steps.ResetBinBarcodes();
    if (Steps.StartTcpTestDatalogs) Steps.StartTcpTestDatalogs();
    if (Steps.StartDetapeLot) Steps.StartDetapeLot();
    return 0;
}

void BindStartLotHostLinks(TfrmTester& tester)
{
    TTesterQMBindings& b = tester.QMBindings;
    b.RemoteNewLot = [](const AnsiString& chip, const AnsiString& lot, const AnsiString& side) {
        return frmStartLot ? frmStartLot->RemoteNewLot(chip, lot, side)
                           : TTesterQMBindings::kNoLotStart;
    };
    b.RemoteReRegisterChipType = [](const AnsiString& chip, const AnsiString& side) {
        return frmStartLot ? frmStartLot->RemoteReRegisterChipType(chip, side)
                           : TTesterQMBindings::kNoLotStart;
    };
    b.RemoteLotRunning = [](const AnsiString& lot) {
        return frmStartLot && frmStartLot->RemoteLotRunning(lot);
    };
    b.RemoteSideBusy = [](const AnsiString& side) {
        return frmStartLot && frmStartLot->RemoteSideBusy(side);
    };
    b.RemotePreRunBeginLot = [](const AnsiString& chip) {
        return frmStartLot ? frmStartLot->RemotePreRunBeginLot(chip)
                           : TTesterQMBindings::kNoLotStart;
    };
}

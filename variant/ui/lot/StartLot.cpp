#include "ui/lot/StartLot.h"
#include "ui/lot/FCBinSend.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "model/CreateNewLot.h"
#include "model/FlexiBin.h"
#include "model/LotID.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/db/DBGrids.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "station/MotionHold.h"
#include "station/Station.h"
#include "ui/lot/RunningTapeStations.h"
#include "ui/lot/StartLotCommon.h"
#include "ui/lot/StartLotRows.h"
#include "ui/setup/SetupLinks.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

TfrmStartLot* frmStartLot = nullptr;

namespace {

using startlot::Ask;
using startlot::Box;
using startlot::Call;
using startlot::Messages;

// An operator's lot command in the error history.
void HistoryLine(const AnsiString& event)
{
    if (!StationErrorHistory()) return;
    StationErrorHistory()->AddLine(DateTimeToStr(rtl::CurrentClock().Now()) +
                                   "@# : 1676 : KAVRON (StartLotForm): " + event);
}

}  // namespace

TfrmStartLot::TfrmStartLot(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmStartLot;
    auto edit = [](int length) {
        return [length](TEdit& e) {
            e.setMaxLength(length);
            e.setReadOnly(true);
        };
    };
    std::vector<design::Row<F>> rows{
#include "ui/lot/StartLotRows.def"
        // The SECS/GEM host's new lot takes New Lot's place while that link is in use.
        VCL_ROW(btnSecsGemNewLot)
            .Caption("S.GEM New Lot ")
            .Bounds(440, 50, 110, 30)
            .Visible(false)
            .OnClick(&F::btnSecsGemNewLotClick),
        VCL_ROW(cbRetrieveTHBinSummary)
            .Caption("# TH Bin Summary")
            .Bounds(580, 570, 156, 22)
            .OnClick(&F::cbRetrieveTHBinSummaryClick),
    };
    AddOptionBoxRows(rows, OptionBoxes);
    Build(*this,
          FormRow("frmStartLot")
              .Caption("Start Lot")
              .BorderStyle(bsDialog)
              .FormStyle(fsStayOnTop)
              .Position(poScreenCenter)
              .ClientSize(915, 621),
          rows);
    // The program's own box comes last, and its caption is wider than a column of boxes: it takes
    // the free row under the first column, as wide as both.
    OptionBoxes[controlfile::SplitTestFT1FT2FC3]->SetBounds(580, 50 + 16 * 24, 316, 22);
    btnChangeStation->OnClick = [this](vcl::TObject* sender) { btnChangeStationClick(sender); };
    for (int n = 1; n <= 6; ++n)
        lblTape[size_t(n - 1)]->OnDblClick = [this, n](vcl::TObject*) { lblTapeDblClick(n); };
    grdDBGridSubType->OnDblClick = [this](vcl::TObject* sender) {
        grdDBGridSubTypeDblClick(sender);
    };
}

TfrmStartLot::~TfrmStartLot() = default;

controlfile::Machine TfrmStartLot::MachineInfo() const
{
    controlfile::Machine m;
    if (TPCPLC* plc = Links.Plc) {
        const bool fitted[] = {plc->TestStation1Fitted, plc->TestStation2Fitted,
                               plc->TestStation3Fitted, plc->TestStation4Fitted,
                               plc->TestStation5Fitted, plc->TestStation6Fitted};
        for (size_t i = 0; i < 6; ++i) m.testStation[i] = fitted[i];
    }
    if (Links.Settings) m.testParallelDisable = Links.Settings->TestParallelDisable;
    m.machineType = Links.MachineType ? Links.MachineType() : 0;
    m.ioeot = Links.TcpTesterTableOn && Links.TcpTesterTableOn();
    return m;
}

void TfrmStartLot::ParseControlFile(const AnsiString& codes)
{
    using namespace controlfile;
    AnsiString expanded = codes;
    Call(Links.ExpandAliases, expanded);
    Call(Links.ExpandCommandCodes, expanded);
    const Machine m = MachineInfo();
    parsed_ = Decode(expanded, m, parsed_);
    const Options& o = parsed_;

    if (Links.Settings) {
        if (o.activateTester1) Links.Settings->ActivateTesterNo1 = *o.activateTester1;
        if (o.activateTester2) Links.Settings->ActivateTesterNo2 = *o.activateTester2;
    }
    if (o.flexiBin) Call(Links.SetFlexiBinActivated, *o.flexiBin);
    if (o.flexiBinRS232) Call(Links.SetFlexiBinRS232TestResult, *o.flexiBinRS232);
    Call(Links.SetSideTesters, 1, o.side1Testers[0], o.side1Testers[1]);
    if (m.machineType == 1) Call(Links.SetSideTesters, 2, o.side2Testers[0], o.side2Testers[1]);
    for (const BoxRow& row : Boxes()) OptionBoxes[row.box]->setChecked(o.box[row.box]);
    txtPackageType->setText(o.package);
    TestModeTag = o.parallelMarker;
    SplitTestTag = o.splitMarker;
    XteTag = o.xteMarker;
    Call(Links.SetOptionTags, TestModeTag, SplitTestTag, XteTag);
    Call(Links.SetYieldAlert, o.box[AlertOption]);
    if (Links.Plc) PublishControlFileOptions(*Links.Plc, o);
    // A failed read or write of the tape block is told in its own box; the parse goes on.
    if (Links.Tape) Links.Tape->SetECode(o.eCode);

    if (!o.tcp) return;
    Call(Links.SetSETVARType, o.tcp->transmissionMode);
    Call(Links.SetHostDatalogType, o.tcp->datalogOption);
    Call(Links.SetCombineDatalogType, o.tcp->datalogOption);
    if (!o.tcp->links) return;
    for (size_t i = 0; i < o.tcp->links->size(); ++i)
        Call(Links.SetTesterLinkEnabled, int(i) + 1, (*o.tcp->links)[i]);
}

void TfrmStartLot::LoadRunningLotSelection()
{
    const TGlobalVariable* g = Links.Settings;
    if (!g) return;
    txtEditChipType->setText(g->ChipType);
    txtEditControlFile->setText(g->ControlFile);
    txtEditLotStTesterNo1TestFile->setText(g->MC1TestFile);
    txtEditLotStTesterNo2TestFile->setText(g->MC2TestFile);
    txtEditLotStTesterNo1CalFile->setText(g->MC1CalFile);
    txtEditLotStTesterNo2CalFile->setText(g->MC2CalFile);
}

void TfrmStartLot::FormActivate(vcl::TObject*)
{
    CloseWithoutConfirm = 0;
    Call(Links.RefreshProductTables);
    LoadRunningLotSelection();
    TapeStationChanged.fill(false);
    Call(Links.ApplyModuleFlags);
    ParseControlFile(txtEditControlFile->Text());
}

void TfrmStartLot::FormShow(vcl::TObject*)
{
    if (Ask(Links.DualLotActive, false)) {
        const AnsiString side = Links.ShowDualLotSelection ? Links.ShowDualLotSelection() : "";
        if (side.empty()) {
            setCaption("User Cancel Selection");
            btnClose->setEnabled(true);
            return;
        }
        setCaption("Start Lot - Side " + side);
        Call(Links.SelectDualLotSide, side, false);
    }
    if (Links.Plc) {
        Links.Plc->StopRequest = true;
        Links.Plc->AlarmRequest = true;
    }
    Call(Links.OpenProductDirectory);
    LockSelection();
    btnContinueLot->setEnabled(true);
    btnNewLot->setEnabled(!QMMaster());

    const bool secsGem = Links.SecsGemActivated && Links.SecsGemActivated();
    btnNewLot->setVisible(!secsGem);
    btnSecsGemNewLot->setVisible(secsGem);
    if (secsGem) {
        const int state = Links.SecsGemControlState ? Links.SecsGemControlState() : 0;
        if (state < 1 || state > 4)
            btnSecsGemNewLot->setEnabled(false);
        else if (!LotOpen())
            btnSecsGemNewLot->setEnabled(true);
    }

    btnClose->setEnabled(true);
    btnCancel->setEnabled(false);
    btnOK->setEnabled(false);
    TapeStationEditMode = false;
    ShowTapeStationStates();

    for (int n = 1; n <= 8; ++n) ResetStationSlot(n);
    btnNewLot->setEnabled(!QMMaster());
    const bool lotButtons = LotOpen() || (QMMaster() && Links.PrerunActive && Links.PrerunActive());
    btnContinueLot->setEnabled(lotButtons);
    btnEndLot->setEnabled(lotButtons);
    Call(Links.UploadAndCheckPrograms);
    paMessage->setCaption("");
}

void TfrmStartLot::LockSelection() { LockStartLotSelection(*this); }

void TfrmStartLot::RefreshLotButtons()
{
    btnNewLot->setEnabled(!QMMaster());
    btnContinueLot->setEnabled(LotOpen());
    btnEndLot->setEnabled(LotOpen());
    btnChangeStation->setEnabled(true);
    btnCancel->setEnabled(false);
    btnOK->setEnabled(false);
    btnClose->setEnabled(true);
}

void TfrmStartLot::DisableLotButtons()
{
    for (vcl::TButton* b :
         {btnChangeStation, btnContinueLot, btnNewLot, btnEndLot, btnCancel, btnOK, btnClose})
        b->setEnabled(false);
}

bool TfrmStartLot::StationInUse(int station) const
{
    const TGlobalVariable* g = Links.Settings;
    return g && station >= 1 && station <= 6 &&
           !Trim(g->*tapestations::kRunning[station - 1].BauNo).empty();
}

void TfrmStartLot::ShowTapeStationStates()
{
    for (size_t i = 0; i < lblTape.size(); ++i) {
        const int station = int(i) + 1;
        const bool inUse = StationInUse(station);
        lblTape[i]->setCaption("Tape" + std::to_string(station));
        lblTape[i]->setColor(inUse ? vcl::clLime : vcl::clSilver);
        // A station the running lot does not use reads no reel labels.
        Call(Links.EnableStationScanner, station, inUse);
    }
}

void TfrmStartLot::SendChangedReelFCBins()
{
    const CFlexiBin* flexi = Links.FlexiBin;
    if (!flexi || !flexi->Activated) return;
    const std::pair<int, bool> testers[] = {{1, flexi->ActivateTester1ForTestResultOnly},
                                            {3, flexi->ActivateTester3ForTestResultOnly}};
    for (const auto& [tester, on] : testers) {
        if (!on) continue;
        const int bin = flexi->FCBinNo;
        // Unbound: no tester link there, as a closed port answers.
        const int result = Links.SendTesterFCBin ? Links.SendTesterFCBin(tester, bin) : 1;
        const TDateTime now = rtl::CurrentClock().Now();
        // A refusal is told and the station change goes on.
        startlot::TellFCBinSent(tester, bin, result, DateToStr(now) + " " + TimeToStr(now),
                                Links.TesterLogLine);
    }
}

void TfrmStartLot::btnChangeStationClick(vcl::TObject*)
{
    Call(Links.Trace, "CHANGE STATION");
    // A station change begun inside a lot step's wait (a new lot being made, a lot being ended)
    // turns the window's OK into the station change under the step.
    if (station::RefuseMotion("Start Lot - Change Station")) return;
    // The side chosen at the show is the current one: its lot must be running.
    if (Ask(Links.DualLotActive, false)) {
        const AnsiString side = Links.DualLotSide ? Links.DualLotSide() : AnsiString();
        if (side == "A" && !LotOpen()) {
            Box(Messages().GetMsgNoActiveLotSideA(), "Dual Lot Change Station - New Lot A");
            return;
        }
        if (side == "B" && !LotOpen()) {
            Box(Messages().GetMsgNoActiveLotSideB(), "Dual Lot Change Station - New Lot B");
            return;
        }
    }
    TapeStationEditMode = true;
    StartLotMode = 1;
    // The stations the running lot uses start from its reels; the others keep the form's.
    if (const TGlobalVariable* g = Links.Settings)
        for (int n = 1; n <= 6; ++n) {
            if (!StationInUse(n)) continue;
            const tapestations::RunningStation& r = tapestations::kRunning[n - 1];
            const size_t i = size_t(n);
            TapeBauNo[i] = g->*r.BauNo;
            TapeGroup[i] = g->*r.Group;
            TapeQty[i] = g->*r.Qty;
            TapeLeader[i] = g->*r.Leader;
            TapeTrailer[i] = g->*r.Trailer;
            TapeSize[i] = g->*r.Size;
            for (size_t slot = 0; slot < 10; ++slot)
                TapeMCResultBin[i][slot] = int16_t(g->*r.MCResult[slot]);
        }
    if (OptionBoxes[controlfile::ScanOption]->Checked()) {
        if (Ask(Links.ScanReelLabels, false)) {
            SendChangedReelFCBins();
        } else {
            vcl::Screen->setCursor(vcl::crDefault);
            Box(Messages().GetMsgSelectChipTypeWithTapeData(), "Barcode - ChipType Selection");
        }
    } else {
        // The new reel comes from the sub-type grid.
        LockSelection();
        grdDBGridSubType->setEnabled(true);
    }
    EnterSelectionMode();
}

void TfrmStartLot::LookUpPreviousChipType(bool refreshButtons)
{
    if (!Links.ChipTypeInDirectory || !Links.ChipTypeInDirectory(txtEditChipType->Text())) {
        Box(Messages().GetMsgPreviousChipTypeNotFound(), "Start Lot");
        return;
    }
    if (!refreshButtons) return;
    RefreshLotButtons();
    paMessage->setCaption("CANCEL Button clicked");
}

void TfrmStartLot::btnCancelClick(vcl::TObject* Sender)
{
    // The operator's Cancel inside a lot step's wait would give back the new lot's number and
    // reload the last lot under the step still making it; a step's own cancel comes from the
    // window itself.
    if (Sender != this && station::RefuseMotion("Start Lot")) return;
    GiveBackNewLot();
    LockSelection();
    RefreshLotButtons();
    TapeStationEditMode = false;
    ShowTapeStationStates();
    LoadRunningLotSelection();
    ParseControlFile(txtEditControlFile->Text());
    Call(Links.RefreshProductTables);
    LookUpPreviousChipType(true);
}

void TfrmStartLot::GiveBackNewLot()
{
    if (HeldLotNo.empty()) return;
    CLotID ids;
    ids.Delete(HeldLotNo);
    ids.StartFinished();
    HeldLotNo.clear();
    TGlobalVariable* g = Links.Settings;
    if (!g) return;
    g->OperatorID = KeptLotRecord.operatorId;
    g->ShiftID = KeptLotRecord.shiftId;
    g->LotInputQuantity = KeptLotRecord.inputQuantity;
    g->SaveLastUseData();
}

void TfrmStartLot::RestoreLastLotSelection()
{
    TGlobalVariable* g = Links.Settings;
    if (g) g->NewLotStarting = false;
    LoadRunningLotSelection();
    if (g) {
        LotStaffID = g->StaffID;
        LotNo = g->StartLotNo;
    }
    ShowTapeStationStates();
    ParseControlFile(txtEditControlFile->Text());
    LookUpPreviousChipType(false);
}

void TfrmStartLot::btnContinueLotClick(vcl::TObject*)
{
    HistoryLine("Continue lot button is press !");
    // A continue inside an end lot's or a bag label's wait would reopen a lot being closed, or
    // run its own upload's wait inside the print's; while it runs, it holds the machine itself.
    if (station::RefuseMotion("Start Lot - Continue Lot")) return;
    const station::MotionHold motion("continue lot");
    paMessage->setCaption("CONTINUE Lot");
    if (!Links.IsContinueReelAllowed || !Links.IsContinueReelAllowed()) {
        Box(Messages().GetMsgContinueLotDisabled(), "Start Lot - Lot Disabled");
        return;
    }
    StartLotMode = 3;
    DisableLotButtons();
    const AnsiString question = Messages().GetMsgConfirmContinueLotSelection();
    const bool confirmed =
        Links.ConfirmSelection
            ? Links.ConfirmSelection(question)
            : vcl::Dialogs::MessageBox(question, "Start Lot", vcl::MB_OKCANCEL) == vcl::IDOK;
    if (!confirmed) {
        paMessage->setCaption("CONTINUE Lot cancel by user");
        Box(Messages().GetMsgContinueLotFailed(), "Start Lot");
        RefreshLotButtons();
        return;
    }
    TGlobalVariable* g = Links.Settings;
    if (g) g->TimeStampContinueLot = FormatDateTime("yyyymmddhhnnss", rtl::CurrentClock().Now());
    paMessage->setCaption("CONTINUE Lot: Uploading test program");
    if (g) g->TestProgramVerified = false;
    if (Links.UploadTestProgramsForContinue && Links.UploadTestProgramsForContinue()) {
        paMessage->setCaption("CONTINUE Lot: Uploading test program successful");
        if (g) g->TestProgramVerified = true;
        if (Links.Plc) {
            Links.Plc->CheckManualModeAllowed();
            // A continue the PLC did not take leaves the lot as it stood: not running.
            if (!Links.Plc->SendContinueLotCommand()) {
                Links.Plc->StopRequest = true;
                paMessage->setCaption("CONTINUE Lot fail. PLC continue lot command refused");
                RefreshLotButtons();
                return;
            }
        }
        ParseControlFile(txtEditControlFile->Text());
        Call(Links.ContinueLotOnHostLink);
        paMessage->setCaption("CONTINUE Lot: Completed successfully");
        Call(Links.LotStartHandshake);
        Call(Links.DownloadTapeSetValues);
    } else {
        paMessage->setCaption("CONTINUE Lot fail. Uploading test program fail");
    }
    if (Links.QMActivated && Links.QMActivated())
        Call(Links.SendQMErrorMsg, "W", "1676", "KAVRON: Continue Lot button pressed !");
    RefreshLotButtons();
}

void TfrmStartLot::btnNewLotClick(vcl::TObject*)
{
    HistoryLine("New lot button is press !");
    // Inside another step's wait the lot is neither ended nor its successor prepared.
    if (station::RefuseMotion("Start Lot - New Lot")) return;
    // The last lot's close is completed before anything of the new lot changes its counts.
    CompleteInterruptedEndLot();
    // A lot start that a kill cut short left its ID marked: it goes back now, unless a lot side
    // took the lot after all or it is the number of the new lot waiting here.
    CLotID().ReleaseUnfinishedStart([this](const AnsiString& id) {
        return (Links.HostLinkHoldsLotId && Links.HostLinkHoldsLotId(id)) ||
               (!HeldLotNo.empty() && UpperCase(Trim(HeldLotNo)) == UpperCase(Trim(id)));
    });
    paMessage->setCaption("NEW Lot");
    if (LotOpen() && !(Links.RunEndLotModule && Links.RunEndLotModule(false))) return;
    // From the open lot's end on, the new lot's yield read, its dialog and its continued
    // program's upload wait with the message loop running: the new lot holds the machine, so no
    // other lot step runs inside them.
    const station::MotionHold motion(station::kNewLotStep);
    StartLotMode = 2;
    if (Links.Settings) Links.Settings->NewLotStarting = true;
    DisableLotButtons();
    try {
        if (Links.Plc) Links.Plc->ReadYieldData();
    } catch (const std::exception&) {
        Box(Messages().GetMsgPCPLCLinkError(), "Start Lot - PC<>PLC Link");
        RefreshLotButtons();
        return;
    }
    if (!frmCreateNewLot) {
        RestoreLastLotSelection();
        RefreshLotButtons();
        return;
    }
    if (const TGlobalVariable* g = Links.Settings)
        KeptLotRecord = {g->OperatorID, g->ShiftID, g->LotInputQuantity};
    // Held by the lot start's own level: the master timer closes it with the lot start, so no
    // lot is made by a user logged out meanwhile.
    const int choice = setup::ShowModalWithin(*frmCreateNewLot, *this);
    // The dialog's accepted lot is the one every path creates; a cancelled one leaves the last.
    if (choice == vcl::mrIgnore || choice == vcl::mrOk || choice == vcl::mrYes) {
        LotNo = frmCreateNewLot->NewLotNo;
        HeldLotNo = LotNo;
        LotStaffID = frmCreateNewLot->NewLotStaffID;
        LotTimeStamp = frmCreateNewLot->NewLotTimeStamp;
    }
    switch (choice) {
        case vcl::mrIgnore:
            paMessage->setCaption("NEW Lot(CT): Continue test program");
            Call(Links.ResetBinAssignments);
            Call(Links.ResetHighYieldMap);
            NewLotContinueTestProgram();
            break;
        case vcl::mrOk:
            paMessage->setCaption("NEW Lot: New test program");
            Call(Links.ResetBinAssignments);
            Call(Links.ResetHighYieldMap);
            if (frmCreateNewLot->ChipTypeFilterApplied)
                NewLotWithChipTypeInfo();
            else
                NewLotNewTestProgram(false);
            break;
        case vcl::mrYes:
            paMessage->setCaption("NEW Lot: Scanner load");
            Call(Links.ResetBinAssignments);
            Call(Links.ResetHighYieldMap);
            NewLotNewTestProgram(true);
            frmCreateNewLot->LoadFromScanner = false;
            break;
        default:
            paMessage->setCaption("NEW Lot: User cancel");
            RestoreLastLotSelection();
            RefreshLotButtons();
            break;
    }
}

namespace {

// A field of the row a grid's cursor is on; none when the grid shows no row or has no such field.
std::optional<AnsiString> GridField(const vcl::TDBGrid& grid, const char* name)
{
    try {
        const db::TDataSource* source = grid.DataSource();
        db::TDataSet* rows = source ? source->DataSet() : nullptr;
        if (!rows || !rows->Active() || rows->IsEmpty()) return std::nullopt;
        return rows->FieldByName(name)->AsString();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

void TfrmStartLot::grdDBGridChipTypeDblClick(vcl::TObject*)
{
    const std::optional<AnsiString> chip = GridField(*grdDBGridChipType, "ChipType");
    if (!chip) {
        txtEditChipType->setText(" ");
        Box(Messages().GetMsgChipTypeNotValid(), "Start Lot - ChipType Validation");
        return;
    }
    txtEditChipType->setText(*chip);
    const std::optional<AnsiString> codes = GridField(*grdDBGridChipType, "ControlFile");
    if (!codes) {
        txtEditControlFile->setText("");
        Box("Error in extracting ControlFile data !", "Start Lot");
        return;
    }
    txtEditControlFile->setText(*codes);
    ParseControlFile(*codes);
    for (vcl::TEdit* e : {txtEditLotStTesterNo1TestFile, txtEditLotStTesterNo2TestFile,
                          txtEditLotStTesterNo1CalFile, txtEditLotStTesterNo2CalFile})
        e->setText("");
    Call(Links.QuerySubTypes);
}

void TfrmStartLot::grdDBGridSubTypeDblClick(vcl::TObject*)
{
    const vcl::TDBGrid& grid = *grdDBGridSubType;
    // Each text the row cannot give is told and left empty; the others still count.
    const struct {
        AnsiString* member;
        const char* field;
        AnsiString message;
        const char* caption;
    } texts[] = {
        {&SelectedBauNo, "BauNo", Messages().GetMsgChipTypeNotValid(),
         "Start Lot - ChipType Validation"},
        {&SelectedGroup, "Grouping", Messages().GetMsgGroupingNotValid(), "Start Lot - Grouping"},
        {&SelectedQty, "ReelQty", Messages().GetMsgQuantityNotValid(), "Start Lot - Quantity"},
    };
    for (const auto& t : texts) {
        const std::optional<AnsiString> value = GridField(grid, t.field);
        *t.member = value.value_or("");
        if (!value) Box(t.message, t.caption);
    }
    // The taping values: read in order until one cannot be, the ones before it kept.
    [&] {
        for (size_t slot = 1; slot <= 10; ++slot) {
            const std::optional<AnsiString> bin =
                GridField(grid, ("MCResult" + std::to_string(slot)).c_str());
            if (!bin) return;
            SelectedMCResultBin[slot] = int16_t(StrToIntDef(*bin, 0));
        }
        for (auto [member, field] :
             {std::pair{&SelectedLeader, "Leader"}, std::pair{&SelectedTrailer, "Trailer"},
              std::pair{&SelectedReelQty, "ReelQty"}}) {
            const std::optional<AnsiString> value = GridField(grid, field);
            if (!value) return;
            *member = StrToIntDef(*value, 0);
        }
    }();
    Call(Links.ScanReelLabels);
}

void TfrmStartLot::ResetStationSlot(int station)
{
    const size_t n = size_t(station);
    TapeBauNo[n] = TapeGroup[n] = TapeQty[n] = "";
    TapeSize[n] = 0;
    TapeMCResultBin[n].fill(Links.MCResult9999 && Links.MCResult9999() ? 9999 : 99);
    const TGlobalVariable* g = Links.Settings;
    if (!g || station > 6) return;
    const int leaders[] = {g->Tape1LeaderSet, g->Tape2LeaderSet, g->Tape3LeaderSet,
                           g->Tape4LeaderSet, g->Tape5LeaderSet, g->Tape6LeaderSet};
    const int trailers[] = {g->Tape1TrailerSet, g->Tape2TrailerSet, g->Tape3TrailerSet,
                            g->Tape4TrailerSet, g->Tape5TrailerSet, g->Tape6TrailerSet};
    TapeLeader[n] = leaders[n - 1];
    TapeTrailer[n] = trailers[n - 1];
}

void TfrmStartLot::ClearTapeStation(int station)
{
    ResetStationSlot(station);
    TapeStationChanged[size_t(station)] = true;
}

void TfrmStartLot::lblTapeDblClick(int station)
{
    if (!TapeStationEditMode) return;
    const AnsiString n = std::to_string(station);
    if (vcl::Dialogs::MessageBox(Messages().GetMsgConfirmClearTapeStation(n),
                                 "Start Lot - Clear Tape Station" + n,
                                 vcl::MB_OKCANCEL) != vcl::IDOK)
        return;
    ClearTapeStation(station);
    Call(Links.ClearStationScanner, station);
    if (Links.ForceNewTapeReelScan && Links.ForceNewTapeReelScan()) {
        Call(Links.ClearReelScannedBit, station);
        if (Links.Plc) Links.Plc->StopRequest = true;
    }
    Call(Links.ClearSecsGemTapeLabel, station);
}

void TfrmStartLot::cbRetrieveTHBinSummaryClick(vcl::TObject*)
{
    if (!cbRetrieveTHBinSummary->Checked()) return;
    // The first window has no owner and is kept here; each later one is owned by the one before,
    // so releasing the first releases them all.
    vcl::TForm* window = new vcl::TForm(BinSummaryWindow);
    if (!BinSummaryWindow) summaryRoot_.reset(window);
    window->setCaption("TH Bin Summary");
    window->setWidth(800);
    window->setHeight(600);
    window->setFormStyle(vcl::fsStayOnTop);
    auto* edit = new vcl::TRichEdit(window);
    edit->setParent(window);
    edit->setAlign(vcl::alClient);
    edit->Font()->setName("Arial");
    edit->Font()->setSize(11);
    edit->Font()->setStyle(0);
    edit->Lines()->Insert(0, Links.LotBinSummary ? Links.LotBinSummary() : AnsiString());
    BinSummaryWindow = window;
    BinSummaryEdit = edit;
    BinSummaryWindow->ShowModal();
    cbRetrieveTHBinSummary->setChecked(false);
}

void TfrmStartLot::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmStartLot::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    if (!btnClose->Enabled()) {
        Action = vcl::caNone;
        return;
    }
    // An end lot run from here waits with the message loop running and its buttons left as they
    // were: the operator's close meanwhile would take the window (and its bin summary and product
    // tables) from under it. The program's own close at a step's end is the step's.
    if (CloseWithoutConfirm == 0 && station::RefuseMotion("Start Lot - Close")) {
        Action = vcl::caNone;
        return;
    }
    if (CloseWithoutConfirm == 0 &&
        vcl::Dialogs::MessageDlg(Messages().GetMsgConfirmCloseStartLot(), vcl::mtConfirmation,
                                 vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbNo}, 0) != vcl::mrYes) {
        Action = vcl::caNone;
        return;
    }
    BinSummaryEdit = nullptr;
    BinSummaryWindow = nullptr;
    summaryRoot_.reset();
    CloseProductDirectory();
    setModalResult(vcl::mrYes);
    Action = vcl::caHide;
}

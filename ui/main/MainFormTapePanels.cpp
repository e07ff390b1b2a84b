// The main window's tape-station panels: the operator's manual reel-label scan, the entered
// carrier-tape and cover-tape lengths, the expected group number as a hint, and the taller
// layouts the vision options ask for. The panels' figures themselves come from the scanners and
// the worker thread's tape targets.
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "links/scan/TapeStationScanners.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "sequence/CycleDisplay.h"
#include "ui/main/MainForm.h"

namespace {

// Where each station's length settings live.
struct StationLengths {
    // Pointers to members name a setting without holding its value, so one row serves to read and
    // to write the settings object through `g.*m.TapeLength`. A limit is the value below which the
    // length counts as low.
    int TGlobalVariable::*TapeLength;
    int TGlobalVariable::*TapeLengthLimit;
    int TGlobalVariable::*CTapeLength;
    int TGlobalVariable::*CTapeLengthLimit;
};

using G = TGlobalVariable;
// Row i belongs to station i + 1, so station 3 reads row 2. The rows must stay in station order,
// as nothing else ties a row to its station.
const StationLengths kStationLengths[6] = {
    {&G::TapeLengthTS1, &G::TapeLengthLimitTS1, &G::CTapeLengthTS1, &G::CTapeLengthLimitTS1},
    {&G::TapeLengthTS2, &G::TapeLengthLimitTS2, &G::CTapeLengthTS2, &G::CTapeLengthLimitTS2},
    {&G::TapeLengthTS3, &G::TapeLengthLimitTS3, &G::CTapeLengthTS3, &G::CTapeLengthLimitTS3},
    {&G::TapeLengthTS4, &G::TapeLengthLimitTS4, &G::CTapeLengthTS4, &G::CTapeLengthLimitTS4},
    {&G::TapeLengthTS5, &G::TapeLengthLimitTS5, &G::CTapeLengthTS5, &G::CTapeLengthLimitTS5},
    {&G::TapeLengthTS6, &G::TapeLengthLimitTS6, &G::CTapeLengthTS6, &G::CTapeLengthLimitTS6},
};

// The refusal box's caption; Honeywell station 2's has no blank before its digit.
AnsiString ScannerCaption(int station, bool honeywell)
{
    const AnsiString n = IntToStr(station);
    if (!honeywell) return "Scanner" + n;
    // Station 2 gives "HoneyWell Scanner2", station 3 gives "HoneyWell Scanner 3".
    return station == 2 ? "HoneyWell Scanner" + n : "HoneyWell Scanner " + n;
}

// A label's quantity: its text as an integer, 0 when it is none.
int LabelQuantity(const vcl::TStaticText* label) { return StrToIntDef(label->Caption(), 0); }

}  // namespace

// Needs the station controls to be built already, since each is dereferenced without a check. A
// handler's place in its array decides which station's control calls it, so the four arrays must
// keep the same station order.
void TfrmMainForm::BindTapePanelEvents()
{
    using H = void (TfrmMainForm::*)(vcl::TObject*);
    using M = void (TfrmMainForm::*)(vcl::TObject*, vcl::TShiftState, int, int);
    const H scan[6] = {&TfrmMainForm::btnTape1Click, &TfrmMainForm::btnTape2Click,
                       &TfrmMainForm::btnTape3Click, &TfrmMainForm::btnTape4Click,
                       &TfrmMainForm::btnTape5Click, &TfrmMainForm::btnTape6Click};
    const H length[6] = {
        &TfrmMainForm::lblTapeLengthTS1DblClick, &TfrmMainForm::lblTapeLengthTS2DblClick,
        &TfrmMainForm::lblTapeLengthTS3DblClick, &TfrmMainForm::lblTapeLengthTS4DblClick,
        &TfrmMainForm::lblTapeLengthTS5DblClick, &TfrmMainForm::lblTapeLengthTS6DblClick};
    const H cover[6] = {
        &TfrmMainForm::lblCTBalQtyTS1DblClick, &TfrmMainForm::lblCTBalQtyTS2DblClick,
        &TfrmMainForm::lblCTBalQtyTS3DblClick, &TfrmMainForm::lblCTBalQtyTS4DblClick,
        &TfrmMainForm::lblCTBalQtyTS5DblClick, &TfrmMainForm::lblCTBalQtyTS6DblClick};
    const M group[6] = {
        &TfrmMainForm::lblTape1GroupMouseMove, &TfrmMainForm::lblTape2GroupMouseMove,
        &TfrmMainForm::lblTape3GroupMouseMove, &TfrmMainForm::lblTape4GroupMouseMove,
        &TfrmMainForm::lblTape5GroupMouseMove, &TfrmMainForm::lblTape6GroupMouseMove};
    for (size_t i = 0; i < 6; ++i) {
        btnTape[i]->OnClick = vcl::Bind(this, scan[i]);
        lblTapeLengthTS[i]->OnDblClick = vcl::Bind(this, length[i]);
        lblCTBalQtyTS[i]->OnDblClick = vcl::Bind(this, cover[i]);
        lblTapeGroup[i]->OnMouseMove = vcl::Bind(this, group[i]);
    }
}

// Gives 0 when no panel is red. RunAllowed puts any other value into its message as the station
// number, and the PLC link's host only compares it with 0.
int TfrmMainForm::FirstRedTapePanel() const { return tapepanels::FirstRedPanel(TapePanelTexts()); }

// True only when the settings activate the station's scanner, the scanners object exists and the
// reader port for the scanner type in use is open.
bool TfrmMainForm::TapeScannerReady(int station) const
{
    if (!GlobalVar || station < 1 || station > 6) return false;
    const TGlobalVariable& g = *GlobalVar;
    // Any type other than 0 and 1 counts as Honeywell. ManualTapeScan applies the same test, and
    // the two must agree, or the port checked here would not belong to the scanner named in its
    // refusal box.
    const bool honeywell = g.TapeScannerType != 0 && g.TapeScannerType != 1;
    const ITapeStationScanners* scanners = TapeStationScanners;
    return tapepanels::ScannerActivated(g, station) && scanners &&
           scanners->IsReaderPortOpen(station, honeywell);
}

void TfrmMainForm::ManualTapeScan(int station)
{
    if (!GlobalVar || station < 1 || station > 6) return;
    const size_t i = size_t(station - 1);
    const TGlobalVariable& g = *GlobalVar;
    const bool honeywell = g.TapeScannerType != 0 && g.TapeScannerType != 1;
    ITapeStationScanners* scanners = TapeStationScanners;
    if (!TapeScannerReady(station)) {
        vcl::Dialogs::MessageBox(StringTable->GetMsgComPortNotOpened(),
                                 ScannerCaption(station, honeywell), vcl::MB_OK);
        return;
    }
    // The pointer needs no null check here: TapeScannerReady has already returned false if there
    // were no scanners.
    if (!scanners->HasReelLabelProcess(station)) return;
    const unsigned taped = tapepanels::TapedQuantity(lblTapeQtyTaped[i]);
    // Only a Honeywell scanner with the timed scan interval enabled is also told the required
    // quantity. A quantity label that holds no integer passes 0.
    if (honeywell && g.EnableTimerScanInterval)
        scanners->TriggerManualScanWithRequiredQty(station, taped, LabelQuantity(lblTapeQty[i]));
    else
        scanners->TriggerManualScan(station, taped);
}

// Stores the operator's figure first, then judges it against its limit, and last brings the
// window's label and the worker's display copy into line with it.
void TfrmMainForm::EnterTapeLength(int station, bool coverTape)
{
    if (!GlobalVar || station < 1 || station > 6) return;
    const size_t i = size_t(station - 1);
    AnsiString text;
    // Cancelling leaves the setting, the label and the worker's copy as they were.
    if (!vcl::Dialogs::InputQuery(coverTape ? "Set Cover Tape Length" : "Set Tape Length",
                                  "Length (unit)", text))
        return;
    int value = 0;
    if (!TryStrToInt(text, value)) {
        vcl::Dialogs::MessageBox(StringTable->GetMsgNotAnInteger(), "Error", vcl::MB_OK);
        return;
    }
    // Kept with the last-use data, which is saved with that group.
    const StationLengths& m = kStationLengths[i];
    TGlobalVariable& g = *GlobalVar;
    (coverTape ? g.*m.CTapeLength : g.*m.TapeLength) = value;
    // The limit itself is not low: with a limit of 500, an entry of 499 is low and 500 is not.
    const bool low = value < (coverTape ? g.*m.CTapeLengthLimit : g.*m.TapeLengthLimit);
    const vcl::TColor colour =
        coverTape ? (low ? vcl::clFuchsia : vcl::clAqua) : (low ? vcl::clRed : vcl::clBlue);
    vcl::TStaticText* label = coverTape ? lblCTBalQtyTS[i] : lblTapeLengthTS[i];
    label->setCaption(IntToStr(value));
    vcl::SetReadableColor(*label, colour);
    // The worker's tape target warns once when a length falls below its limit; it must see the
    // colour the operator's entry left, or a refilled reel would never warn again.
    if (CycleDisplay) {
        (coverTape ? CycleDisplay->lblCTBalQtyTS[i] : CycleDisplay->lblTapeLengthTS[i]) =
            IntToStr(value);
        (coverTape ? CycleDisplay->CTBalColour[i] : CycleDisplay->TapeLengthColour[i]) = colour;
    }
}

void TfrmMainForm::ShowExpectedGroupHint(int station)
{
    if (station < 1 || station > 6) return;
    const size_t i = size_t(station - 1);
    const AnsiString hint = "Tape" + IntToStr(station) + " Product's Group No";
    vcl::TStaticText* label = lblTapeGroup[i];
    // The plain hint goes in before the checks, so every early return below also removes a group
    // number left from an earlier call.
    label->setHint(hint);
    const ITapeStationScanners* scanners = TapeStationScanners;
    if (!GlobalVar || !scanners || !scanners->HasReelLabelProcess(station) ||
        !tapepanels::ScannerActivated(*GlobalVar, station) || label->Caption().empty())
        return;
    AnsiString group;
    // With a group of 12 at station 3 the hint reads "Tape3 Product's Group No = 12". If no group
    // is delivered, the plain hint stays.
    if (scanners->GetMatchLabelGroup(station, group)) label->setHint(hint + " = " + group);
}

// Raises the shared run strip, whose buttons were built 81 high. The values are fixed, not added
// to the present ones, so calling it again for another station changes nothing more.
void TfrmMainForm::SetTallRunButtonLayout()
{
    pnlTape7->setHeight(133);
    pnlTape8->setHeight(133);
    for (vcl::TControl* b :
         {static_cast<vcl::TControl*>(btnBowlStop), static_cast<vcl::TControl*>(btnCycleRun),
          static_cast<vcl::TControl*>(btnStopRun), static_cast<vcl::TControl*>(btnAutoRun),
          static_cast<vcl::TControl*>(btnEndLot)})
        b->setHeight(98);
    labelBowlStatus->setTop(94);
    labelMachineStatus->setTop(94);
}

void TfrmMainForm::LayoutPocketAndOrientation(int station)
{
    if (station < 1 || station > 6) return;
    const size_t i = size_t(station - 1);
    SetTallRunButtonLayout();
    vcl::TStaticText* orientation = lblTapingBottomOrientation[i];
    // Top counts from the parent's edge, so the label must belong to the station's panel before
    // its position is set.
    orientation->setParent(pnlTape[i]);
    Panel1->setHeight(135);
    pnlTape[i]->setHeight(133);
    btnTape[i]->setHeight(45);
    orientation->setTop(36);
    (station == 6 ? Bevel2 : ctlBevelTape[i])->setTop(52);
    lblTapeBauNo[i]->setTop(54);
    lblTapeGroup[i]->setTop(74);
    lblTapeLengthTS[i]->setTop(92);
    lblTapeQty[i]->setTop(92);
    lblCTBalQtyTS[i]->setTop(112);
    orientation->setVisible(true);
}

// Keeps the panel at its present height and leaves the run strip alone: the orientation label is
// shown and the empty-pocket label hidden, whereas LayoutPocketAndOrientation makes the panel
// taller and does not touch the empty-pocket label.
void TfrmMainForm::LayoutOrientationOnly(int station)
{
    if (station < 1 || station > 6) return;
    const size_t i = size_t(station - 1);
    vcl::TStaticText* orientation = lblTapingBottomOrientation[i];
    orientation->setParent(pnlTape[i]);
    orientation->setTop(19);
    lblEmptyPocketTP[i]->setVisible(false);
    orientation->setVisible(true);
}

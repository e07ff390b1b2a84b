// The start-lot form's tape stations: the pending setup of the six stations, the reel setup
// dialog that fills one, the station change and the publishing of the setup to the running lot.
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/OrvonetOnline.h"
#include "links/scan/Barcode.h"
#include "links/scan/Scanner.h"
#include "links/tester/MC300B.h"
#include "links/tester/Tester.h"
#include "hostlink/DualLotSelection.h"
#include "model/FlexiBin.h"
#include "model/LotManagement.h"
#include "hostlink/LotManager.h"
#include "model/TapeStation.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "model/CFTVarianceCount.h"
#include "reports/VarianceCount.h"
#include "station/MotionHold.h"
#include "model/DMChip.h"
#include "ui/lot/RunningTapeStations.h"
#include "ui/lot/StartLot.h"
#include "station/Station.h"

#include <string>

namespace {

using tapestations::kRunning;
using tapestations::RunningStation;

// The label colours are state as well as display: btnChangeStationClick reads them to decide which
// stations to load, so another colour for a free station would change what it copies.
const vcl::TColor kInUse = vcl::clLime, kFree = vcl::clSilver;

const CStringTable& Messages()
{
    // Built once at the first call and kept, so the references handed out stay valid.
    static const CStringTable table;
    return table;
}

TMainServices* Main() { return StationMain(); }

// Text made only of spaces counts as blank too.
bool Blank(const AnsiString& text) { return Trim(text).empty(); }

}  // namespace

void TfrmStartLot::BindTapeStationControls()
{
    // A new lot empties the scanner window and begins it with the lot's line.
    ScannerLog = [](const AnsiString& line) {
        // The window is tested at each call, so the log can be bound before the scanner window
        // exists.
        if (frmScanner) frmScanner->StartLotLog(line);
    };
    btnChangeStation->OnClick = [this](vcl::TObject* sender) { btnChangeStationClick(sender); };
    // The lambda takes n by value, so each label keeps its own station number; label index 0
    // reports station 1.
    for (int n = 1; n <= 6; ++n)
        lblTape[std::size_t(n - 1)]->OnDblClick = [this, n](vcl::TObject*) { lblTapeDblClick(n); };
}

// Shows the stations of the running lot from Settings, not the pending arrays, and enables each
// station's barcode processor to match. Without Settings all six count as free.
void TfrmStartLot::ShowTapeStationStates()
{
    RefreshMachineInfo();
    for (int n = 1; n <= 6; ++n) {
        vcl::TLabel* label = lblTape[std::size_t(n - 1)];
        label->setCaption("Tape" + std::to_string(n));
        // kRunning holds member pointers into the settings, one row per station: row 2 reaches the
        // fields of station 3.
        const bool inUse = Settings && !Blank(Settings->*kRunning[n - 1].BauNo);
        label->setColor(inUse ? kInUse : kFree);
        if (frmScanner)
            if (CBarcodeGUI* p = frmScanner->Processor(n)) p->SetEnabled(inUse);
    }
}

// Empties the pending setup only. The running setup keeps its values until
// UpdateMainFormTapeLabels publishes the arrays, and the PLC hears of it through
// SendClearedTapeSettings.
void TfrmStartLot::ClearTapeStation(unsigned station)
{
    // The station arrays are indexed from 1 and lblTape from 0, so station 0 would reach before
    // the first label.
    if (station < 1 || station > 6) return;
    StationBauNo[station].clear();
    StationGroup[station].clear();
    StationQty[station].clear();
    StationLeader[station] = Settings ? Settings->DefaultLeader : 0;
    StationTrailer[station] = Settings ? Settings->DefaultTrailer : 0;
    StationReelQty[station] = 0;
    // An empty slot holds 9999 where the MCResult9999 callback is set and returns true, otherwise
    // 99.
    const int16_t empty = MCResult9999 && MCResult9999() ? 9999 : 99;
    for (std::size_t slot = 1; slot <= 10; ++slot) StationMCResult[station][slot] = empty;
    lblTape[station - 1]->setColor(kFree);
    // Without this mark SendClearedTapeSettings would pass over the station and the PLC would keep
    // the old reel's settings.
    StationCleared[station] = true;
}

// Publishes the pending arrays in three places in turn: the main window's labels, lot management
// and the running settings. Lot management reads the labels back, so they must be written first.
void TfrmStartLot::UpdateMainFormTapeLabels()
{
    RefreshMachineInfo();
    TMainServices* main = Main();
    for (std::size_t n = 1; n <= 6; ++n) {
        // Without a main window only the labels are skipped; lot management then takes the pending
        // texts directly.
        if (!main) break;
        const std::size_t i = n - 1;
        if (!StationBauNo[n].empty()) {
            main->TapeText(TMainServices::TTapeText::BauNo, i)->setCaption(StationBauNo[n]);
            main->TapeText(TMainServices::TTapeText::Group, i)->setCaption(StationGroup[n]);
            main->TapeText(TMainServices::TTapeText::Qty, i)->setCaption(StationQty[n]);
        } else {
            // An empty station loses its taped quantity as well, while a filled one keeps the
            // taped quantity on display.
            for (vcl::TStaticText* t : {main->TapeText(TMainServices::TTapeText::BauNo, i),
                                        main->TapeText(TMainServices::TTapeText::Group, i),
                                        main->TapeText(TMainServices::TTapeText::Qty, i),
                                        main->TapeText(TMainServices::TTapeText::QtyTaped, i)})
                t->setCaption("");
        }
    }
    // The host link keeps no product record of its own yet; lot management does.
    if (LotManagement)
        for (unsigned n = 1; n <= 6; ++n)
            LotManagement->ChangeTapeStationProduct(
                SideText, n,
                main ? main->TapeText(TMainServices::TTapeText::BauNo, n - 1)->Caption()
                     : StationBauNo[n],
                main ? main->TapeText(TMainServices::TTapeText::Group, n - 1)->Caption()
                     : StationGroup[n]);
    if (!Settings) return;
    TGlobalVariable& g = *Settings;
    for (std::size_t n = 1; n <= 6; ++n) {
        const RunningStation& r = kRunning[n - 1];
        g.*r.BauNo = StationBauNo[n];
        g.*r.Group = StationGroup[n];
        g.*r.Qty = StationQty[n];
        // Pending slots count from 1 and the running ones from 0: slot 1 goes to entry 0 and slot
        // 10 to entry 9.
        for (std::size_t slot = 1; slot <= 10; ++slot)
            g.*r.MCResult[slot - 1] = StationMCResult[n][slot];
        g.*r.Size = StationReelQty[n];
        g.*r.Leader = StationLeader[n];
        g.*r.Trailer = StationTrailer[n];
    }
}

// Fills the dialog's links afresh at each call, so it works with the current objects, then returns
// its modal result. The results arrive through the callbacks while the dialog is open, not through
// the return value.
int TfrmStartLot::ShowReelSetup(bool loadFromScanner)
{
    RefreshMachineInfo();
    // A missing dialog looks like a cancelled one, so callers need no separate case.
    if (!frmBarcode) return vcl::mrCancel;
    TReelSetupLinks& l = frmBarcode->Links;
    l.Settings = Settings;
    l.Scanner = frmScanner;
    l.StartLotQuery = clsDMChip ? clsDMChip->dboQueryStartLot.get() : nullptr;
    l.FlexiBin = FlexiBin;
    l.LotManagement = LotManagement;
    // Read when the dialog asks, so it gives the selection as it stands then and not as it was at
    // binding.
    l.Preselection = [this] {
        TReelSetupSelection s;
        s.Texts = {SelectedBauNo, SelectedGrouping, SelectedReelQtyText};
        s.Reel.MCResult = SelectedMCResult;
        s.Reel.Leader = SelectedLeader;
        s.Reel.Trailer = SelectedTrailer;
        s.Reel.ReelQty = SelectedReelQty;
        return s;
    };
    // Only the three texts are cleared; the bin results, leader, trailer and reel quantity stay
    // selected.
    l.ClearPreselection = [this] {
        SelectedBauNo.clear();
        SelectedGrouping.clear();
        SelectedReelQtyText.clear();
    };
    l.LoadFromScanner = [loadFromScanner] { return loadFromScanner; };
    // An empty side tells the dialog that no dual lot is active.
    l.DualLotSide = [this] {
        const bool dual =
            frmTester && frmTester->LotManager && frmTester->LotManager->IsDualLotActive();
        return dual ? SideText : AnsiString();
    };
    l.ChipType = [this] { return txtEditChipType->Text(); };
    l.SetLotField = [this](const char* field, const AnsiString& value) {
        const std::pair<const char*, vcl::TEdit*> edits[] = {
            {"ChipType", txtEditChipType},
            {"ZU300No1TestFile", txtEditLotStTesterNo1TestFile},
            {"ZU300No2TestFile", txtEditLotStTesterNo2TestFile},
            {"ZU300No1CalFile", txtEditLotStTesterNo1CalFile},
            {"ZU300No2CalFile", txtEditLotStTesterNo2CalFile},
            {"ControlFile", txtEditControlFile}};
        // A field name outside the table changes nothing.
        for (const auto& [name, edit] : edits)
            if (AnsiString(name) == field) edit->setText(value);
    };
    // Keeps the reel data twice: in the station's pending arrays and as the selection that
    // Preselection offers next time. It does not mark the station for sending; SetReelChanged and
    // ClearTapeStation do that.
    l.StoreStation = [this](int station, const TReelLabelTexts& texts, const TReelData& reel) {
        if (station < 1 || station > 6) return;
        const std::size_t n = std::size_t(station);
        SelectedMCResult = reel.MCResult;
        SelectedLeader = reel.Leader;
        SelectedTrailer = reel.Trailer;
        SelectedReelQty = reel.ReelQty;
        StationBauNo[n] = texts.BauNo;
        StationGroup[n] = texts.Group;
        StationQty[n] = texts.Qty;
        StationMCResult[n] = reel.MCResult;
        StationLeader[n] = reel.Leader;
        StationTrailer[n] = reel.Trailer;
        StationReelQty[n] = reel.ReelQty;
        lblTape[n - 1]->setColor(kInUse);
    };
    // Marks the station for sending but leaves its pending values alone, unlike ClearTapeStation.
    l.SetReelChanged = [this](int station) {
        if (station >= 1 && station <= 6) StationCleared[std::size_t(station)] = true;
    };
    l.ClearTapeStation = [this](unsigned station) { ClearTapeStation(station); };
    l.OnlineLog = [this](const AnsiString& line) {
        if (OnlineLog)
            OnlineLog(line);
        else if (TfrmOrvonetOnline)
            TfrmOrvonetOnline->AddLogLine(line);
    };
    // The callbacks stay in the dialog's links after it closes and hold this form's pointer, so
    // the form must exist whenever the dialog may call them.
    return frmBarcode->ShowModal();
}

// Loads the running setup into the pending arrays so that stations can be changed without a new
// lot. All refusals come before the first change, so a refused click leaves the form's mode as it
// was.
void TfrmStartLot::btnChangeStationClick(vcl::TObject*)
{
    RefreshMachineInfo();
    // A station change begun inside a lot step's wait (a new lot being made, a lot being ended)
    // turns the window's OK into the station change under the step.
    if (station::RefuseMotion("Start Lot - Change Station")) return;
    const CLotManager* dual = frmTester ? frmTester->LotManager : nullptr;
    if (dual && dual->IsDualLotActive()) {
        // The side chosen in the dual-lot window counts; without that window it is the form's own
        // side.
        const AnsiString side = frmDualLotSelection ? frmDualLotSelection->SelectedSide : SideText;
        if (side == "A" && dual->SideA && !dual->SideA->AllowMachineToRun) {
            vcl::Dialogs::MessageBox(Messages().GetMsgNoActiveLotSideA(),
                                     "Dual Lot Change Station - New Lot A", vcl::MB_OK);
            return;
        }
        if (side == "B" && dual->SideB && !dual->SideB->AllowMachineToRun) {
            vcl::Dialogs::MessageBox(Messages().GetMsgNoActiveLotSideB(),
                                     "Dual Lot Change Station - New Lot B", vcl::MB_OK);
            return;
        }
    }
    // Lets lblTapeDblClick clear stations from here on.
    TapeClearAllowed = true;
    StartLotMode = 1;
    if (Settings)
        for (std::size_t n = 1; n <= 6; ++n) {
            // Free stations are not loaded, so their pending values stay as they are.
            if (lblTape[n - 1]->Color() == kFree) continue;
            const TGlobalVariable& g = *Settings;
            const RunningStation& r = kRunning[n - 1];
            StationBauNo[n] = g.*r.BauNo;
            StationGroup[n] = g.*r.Group;
            StationQty[n] = g.*r.Qty;
            StationLeader[n] = g.*r.Leader;
            StationTrailer[n] = g.*r.Trailer;
            StationReelQty[n] = g.*r.Size;
            // The running value is narrowed to 16 bits; both empty values, 99 and 9999, fit.
            for (std::size_t slot = 1; slot <= 10; ++slot)
                StationMCResult[n][slot] = int16_t(g.*r.MCResult[slot - 1]);
        }
    if (OptionBoxes[controlfile::ScanOption]->Checked()) {
        if (ShowReelSetup(false) == vcl::mrOk) {
            BindLinks();
            if (FlexiBin && FlexiBin->Activated) {
                const std::pair<int, bool> testers[] = {
                    {1, FlexiBin->ActivateTester1ForTestResultOnly},
                    {3, FlexiBin->ActivateTester3ForTestResultOnly}};
                // Tester numbers count from 1 and Testers from 0, so tester 3 is looked up at
                // index 2. A tester without the switch, or not present, is sent nothing.
                for (const auto& [tester, on] : testers)
                    if (on && Testers[std::size_t(tester - 1)]) SendFCBin(tester);
            }
        } else {
            vcl::Screen->setCursor(vcl::crDefault);
            vcl::Dialogs::MessageBox(Messages().GetMsgSelectChipTypeWithTapeData(),
                                     "Barcode - ChipType Selection", vcl::MB_OK);
        }
    } else {
        // Without the scan option the lot's chip type and files are locked, as a station change
        // keeps the running program.
        for (vcl::TEdit* e : {txtEditChipType, txtEditControlFile, txtEditLotStTesterNo1TestFile,
                              txtEditLotStTesterNo2TestFile, txtEditLotStTesterNo1CalFile,
                              txtEditLotStTesterNo2CalFile})
            e->setReadOnly(true);
    }
    EnableSelectionButtons();
}

void TfrmStartLot::lblTapeDblClick(int station)
{
    if (!TapeClearAllowed || station < 1 || station > 6) return;
    const AnsiString n = std::to_string(station);
    if (vcl::Dialogs::MessageBox(Messages().GetMsgConfirmClearTapeStation(n),
                                 "Start Lot - Clear Tape Station" + n,
                                 vcl::MB_OKCANCEL) != vcl::IDOK)
        return;
    // The pending setup is emptied and the barcode processor stopped at once; the running setup
    // follows when the arrays are published.
    ClearTapeStation(unsigned(station));
    if (frmScanner)
        if (CBarcodeGUI* p = frmScanner->Processor(station)) p->SetEnabled(false);
}

// Before publishing, adds the taped total of each station whose product or group changes to the
// carried counts. With 1200 units taped and the group going from A to B, 1200 is carried; with
// product and group unchanged the station is skipped.
void TfrmStartLot::CarryTapedUnitsAndPublish()
{
    RefreshMachineInfo();
    CCFTVarianceCount* counts =
        TfrmVarianceCount ? TfrmVarianceCount->VarianceCount.get() : nullptr;
    const bool twin = MachineInfo.machineType == 1;
    // Without the tester window or the counts nothing is carried, but the setup is still published
    // below.
    for (unsigned n = 1; n <= 6 && frmTester && counts; ++n) {
        const CTapeStation* tape = frmTester->TapeStations[n - 1];
        if (!tape ||
            (tape->ProductNumber == StationBauNo[n] && tape->ProductGroup == StationGroup[n]))
            continue;
        const TTapeCountSlot slot = TapeCountSlot(int(n), twin);
        counts->AddCarriedTapeStationQty(slot.side, slot.index, int(tape->GetTotal()));
    }
    // Must follow the loop, which compares the tape's old product with the pending one.
    UpdateMainFormTapeLabels();
}

// Returns 0 when no write was refused, n when station n refused its settings or bin, and -n when
// it refused the abort. It stops at the first refusal: with 2, 4 and 5 marked and 4 refusing, 2 is
// done while 4 and 5 stay marked for the next call.
int TfrmStartLot::SendClearedTapeSettings(bool changeReel)
{
    RefreshMachineInfo();
    const CPLCTape* tape = Main() ? Main()->PLCTape.get() : nullptr;
    // A reel change and a new lot each have their own abort mode; without the tape object the mode
    // is 0.
    const int abortMode =
        tape ? (changeReel ? tape->TapeAbortChangeReel : tape->TapeAbortNewLot) : 0;
    for (int n = 1; n <= 6 && Plc; ++n) {
        if (!StationCleared[std::size_t(n)]) continue;
        // A refused write of DB11 leaves the last lot's reel size, leader, trailer and bin with
        // the station; a refused abort leaves DB12's taped count at the last reel's.
        if (!Plc->SendTapeSettings(n)) return n;
        // A station that is not activated gets its settings only, without a bin number or an
        // abort.
        if (Settings && Settings->*kRunning[n - 1].Activated) {
            // The size is read from the running settings and not the pending arrays, so the setup
            // has to be published before this call.
            if (!Plc->SendTapeStationBinNo(n, Settings->*kRunning[n - 1].Size)) return n;
            if (!Plc->AbortTapeReel(n, abortMode)) return -n;
        }
        // The mark goes only after all writes of the station were accepted, so a refused station
        // is sent again in full.
        StationCleared[std::size_t(n)] = false;
    }
    // Without a PLC the loop does not run and the marks are kept, so a result of 0 can also mean
    // that nothing was sent.
    if (Plc) StationCleared.fill(false);
    return 0;
}

/*
 * Runs the dialog that assigns a new tape reel to one of six tape stations, or clears a station.
 * OK takes one of three routes: scan the label and load the lot data by it, scan it and find the
 * matching sub-type row, or use the values preselected when the dialog was shown. The routes leave
 * their result in the three edits and in Selected, which ActivateTapeStation then copies to the
 * lot start form and the station's scanner, so it has to run last. Objects and hooks come through
 * Links and are tested before use, as they may be unset.
 */
#include "ui/lot/Barcode.h"

#include "core/GlobalVariable.h"
#include "links/scan/BarcodeGUI.h"
#include "links/scan/BarcodeLabel.h"
#include "links/scan/Scanner.h"
#include "model/FlexiBin.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/StartLotCommon.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

TfrmBarcode* frmBarcode = nullptr;

namespace {

using startlot::Messages;

using G = TGlobalVariable;
// Pointers to members let a station number pick its own setting; in these three tables station n
// is entry n - 1, so callers must check for 1 to 6 first.
bool G::*const kScanner[] = {&G::ActivateScanner1, &G::ActivateScanner2, &G::ActivateScanner3,
                             &G::ActivateScanner4, &G::ActivateScanner5, &G::ActivateScanner6};
bool G::*const kNewReel[] = {&G::TS1NewReel, &G::TS2NewReel, &G::TS3NewReel,
                             &G::TS4NewReel, &G::TS5NewReel, &G::TS6NewReel};
bool G::*const kHiwin[] = {&G::ActivateHiwinTape1Motor, &G::ActivateHiwinTape2Motor,
                           &G::ActivateHiwinTape3Motor, &G::ActivateHiwinTape4Motor,
                           &G::ActivateHiwinTape5Motor, &G::ActivateHiwinTape6Motor};

// The reel-scanned bits of the six stations: DB52.DBX160.(n - 1).
constexpr int kReelScannedGroup = 10;

int Box(const AnsiString& text, const AnsiString& caption, int flags = vcl::MB_OK)
{
    return vcl::Application->MessageBox(text, caption, flags);
}

// Text that is no whole number, the empty text included, counts as 0 and raises no error.
int IntOrZero(const AnsiString& text)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : 0;
}

// Calls a yes/no hook, or answers with the fallback when the hook is unbound.
template <class F>
bool Ask(const F& f, bool fallback)
{
    return f ? f() : fallback;
}

}  // namespace

TfrmBarcode::TfrmBarcode(vcl::TComponent* owner) : vcl::TForm(owner)
{
    reelsetup::BuildDialog(*this, "Product No. :", "Grouping :");
    // The quantity becomes read-only when the dialog shows.
    txtEditQty->setReadOnly(false);
}

// Types 0 and 1 are the Microscan path and any other value is HoneyWell. Without settings the type
// counts as 0, so Microscan is the default.
bool TfrmBarcode::HoneyWell() const
{
    const int type = Links.Settings ? Links.Settings->TapeScannerType : 0;
    return type != 0 && type != 1;
}

// Builds the label text with a letter before each field. The quantity goes through a number, which
// drops leading zeros: product 123, quantity 05000, grouping 7A and serial 99 give
// X123Q5000G7AS99.
AnsiString TfrmBarcode::MicroscanLabelData(const ILabelInfo& l)
{
    AnsiString data = "X" + l.GetProductNo() + "Q" + std::to_string(IntOrZero(l.GetQuantity())) +
                      "G" + l.GetGrouping() + "S" + l.GetSerialNo();
    // Both commas are written as soon as one of the two is present, so the position tells them
    // apart: lot L1 without a batch gives ",L1,".
    if (!l.GetLotID().empty() || !l.GetBatchNo().empty())
        data += "," + l.GetLotID() + "," + l.GetBatchNo();
    return data;
}

// The fields are joined without separators and the quantity stays as read, so the order here is
// the only thing that gives the text its structure.
AnsiString TfrmBarcode::HoneyWellLabelData(const ILabelInfo& l)
{
    return l.GetProductNo() + l.GetLotID() + l.GetGrouping() + l.GetQuantity() + l.GetSerialNo() +
           l.GetDateCode();
}

// Starts each showing from the preselection, or from empty values when none is bound, so nothing
// from the last reel remains in Selected. Station 0 means none chosen yet.
void TfrmBarcode::FormShow(vcl::TObject*)
{
    const TReelSelection pre = Links.Preselection ? Links.Preselection() : TReelSelection{};
    Selected = pre.Taping;
    SelectedTapeStation = 0;
    reelsetup::ShowPreselection(*this, pre.ProductNo, pre.Grouping, pre.ReelQtyText);
}

// The form is hidden, not destroyed, so it can be shown again; the preselection is dropped here so
// that it does not reach the next showing.
void TfrmBarcode::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    if (Links.ClearPreselection) Links.ClearPreselection();
    Action = vcl::caHide;
}

void TfrmBarcode::btnCancelClick(vcl::TObject*)
{
    if (Links.ClearPreselection) Links.ClearPreselection();
    setModalResult(vcl::mrCancel);
}

void TfrmBarcode::rgTapeSelectionClick(vcl::TObject*)
{
    reelsetup::TakeStationClick(*this, Links.Settings,
                                Links.DualLotSide ? Links.DualLotSide() : AnsiString());
}

// Stores the label text under the station for the scanner and the SECS/GEM side; empty data stands
// for no reel scanned. The station must already be checked as 1 to 6, since it is used as a shift.
void TfrmBarcode::KeepReelLabel(int station, const AnsiString& data)
{
    if (Links.Scanner) Links.Scanner->SetTapeLabelData(station, data);
    if (Links.SetSecsGemLabel) Links.SetSecsGemLabel(station, data);
    if (Ask(Links.ForceNewTapeReelScan, false) && Links.UserSettings) {
        // One bit per station: station 3 gives 1 << 2, or 0x04. Empty data resets the bit, and the
        // write follows at once.
        Links.UserSettings->SetHandshakeBit(kReelScannedGroup, std::uint8_t(1u << (station - 1)),
                                            !data.empty());
        Links.UserSettings->WriteUserSettings();
    }
}

// Reads the reel's label into the three edits and keeps its text. On a false return the edits and
// the stored label are as before.
bool TfrmBarcode::ScanReelLabel(int station, bool honeywell)
{
    if (station < 1 || station > 6) return false;
    TfrmScanner* scanner = Links.Scanner;
    // The station's scanner must be switched on in the settings and its reader port open; either
    // one missing gives the same message.
    if (!(Links.Settings && Links.Settings->*kScanner[station - 1] && scanner &&
          scanner->IsReaderPortOpen(station, honeywell))) {
        reelsetup::TellReaderNotOpen(station, honeywell);
        return false;
    }
    CBarcodeGUI* p = scanner->Processor(station);
    if (!p) return false;
    // The wait is limited by ScanResultWaitMs, and the callback repaints the dialog meanwhile.
    const ILabelInfo* info =
        reelsetup::ScanLabel(*p, honeywell, ScanResultWaitMs, [this] { Repaint(); });
    if (!info) return false;
    txtEditBauNo->setText(info->GetProductNo());
    txtEditQty->setText(info->GetQuantity());
    txtEditGroup->setText(info->GetGrouping());
    KeepReelLabel(station, honeywell ? HoneyWellLabelData(*info) : MicroscanLabelData(*info));
    return true;
}

// Finds the row matching chip type, grouping, product number and quantity, then takes its bins,
// leader, trailer and reel quantity into Selected. It relies on ScanReelLabel having filled the
// edits.
bool TfrmBarcode::LocateSubTypeByLabel(bool honeywell)
{
    db::TQuery* q = Links.StartLotQuery ? Links.StartLotQuery() : nullptr;
    const AnsiString chip = Links.StartLot ? Links.StartLot->txtEditChipType->Text() : AnsiString();
    const AnsiString group = txtEditGroup->Text(), bau = txtEditBauNo->Text();
    const AnsiString qty = txtEditQty->Text();
    // The Microscan texts go as read; a quantity that is no number matches no numeric row.
    db::Variant reelQty = IntOrZero(qty);
    // Microscan "5000" is searched as the number 5000, but "05000" differs from its number written
    // back and is searched as text. HoneyWell quantities always go as numbers.
    if (!honeywell && std::to_string(IntOrZero(qty)) != qty) reelQty = qty;
    bool found = false;
    if (q) {
        if (!q->Active()) q->Open();
        found =
            q->Locate("ChipType;Grouping;BauNo;ReelQty",
                      std::vector<db::Variant>{chip, honeywell ? labeltext::Trim(group) : group,
                                               honeywell ? labeltext::Trim(bau) : bau, reelQty});
    }
    // Also reached when no query is bound.
    if (!found) {
        Box(Messages().GetMsgSubChipNoMatch(), "Barcode - SubChipType Not Found");
        return false;
    }
    try {
        // Slots count from 1 here, matching the column names MCResult1 to MCResult10.
        for (int slot = 1; slot <= 10; ++slot)
            Selected.MCResult[std::size_t(slot)] =
                std::int16_t(q->FieldByName("MCResult" + std::to_string(slot))->AsInteger());
        Selected.Leader = q->FieldByName("Leader")->AsInteger();
        Selected.Trailer = q->FieldByName("Trailer")->AsInteger();
        Selected.ReelQty = q->FieldByName("ReelQty")->AsInteger();
    } catch (const std::exception&) {
        Box(Messages().GetMsgSubChipTapingInfoNotFound(), "Barcode - SubType Extraction Problem");
        return false;
    }
    if (Links.FlexiBin) Links.FlexiBin->SetFCBinNo(Selected.MCResult[1]);
    return true;
}

// Looks the lot up by the scanned label and fills the lot start form's edits as well as Selected.
bool TfrmBarcode::LoadLotDataByLabel(bool honeywell)
{
    db::TQuery* query = Links.StartLotQuery ? Links.StartLotQuery() : nullptr;
    if (!query) {
        Box(Messages().GetMsgChipTypeNotFound(), "Start Lot - Cant Find ChipType");
        return false;
    }
    db::TQuery& q = *query;
    const AnsiString bau = txtEditBauNo->Text(), group = txtEditGroup->Text();
    // The column holds whole numbers, so both readers' quantities go as one.
    reelsetup::OpenLotDataQuery(q, honeywell ? labeltext::Trim(bau) : bau,
                                honeywell ? labeltext::Trim(group) : group,
                                IntOrZero(txtEditQty->Text()));
    TfrmStartLot* lot = Links.StartLot;
    // ReadLotData hands over each value with its field name; a name not in the list is ignored.
    // The names are compared through string_view because two char pointers would compare by
    // address.
    const bool read = reelsetup::ReadLotData(
        q,
        [lot](const char* field, const AnsiString& value) {
            if (!lot) return;
            const std::pair<const char*, vcl::TEdit*> edits[] = {
                {"ChipType", lot->txtEditChipType},
                {"ZU300No1TestFile", lot->txtEditLotStTesterNo1TestFile},
                {"ZU300No2TestFile", lot->txtEditLotStTesterNo2TestFile},
                {"ZU300No1CalFile", lot->txtEditLotStTesterNo1CalFile},
                {"ZU300No2CalFile", lot->txtEditLotStTesterNo2CalFile},
                {"ControlFile", lot->txtEditControlFile}};
            for (const auto& [name, edit] : edits)
                if (std::string_view(name) == field) edit->setText(value);
        },
        Selected,
        [this](std::int16_t bin) {
            if (Links.FlexiBin && Links.FlexiBin->Activated) Links.FlexiBin->SetFCBinNo(bin);
        });
    // A failed read leaves the query open, as the operator's next lot start finds it.
    if (read) q.Close();
    return read;
}

// True means OK may go on, which includes a station without a Hiwin motor, where there is nothing
// to set. With such a motor an unbound setup hook gives false.
bool TfrmBarcode::SetupTapeMotorTorque(int station)
{
    if (station < 1 || station > 6 || !Links.Settings || !(Links.Settings->*kHiwin[station - 1]))
        return true;
    // The lot start shows the chip type of the lot whose reel this is; a new lot's reaches the
    // settings only once its OK has passed this dialog.
    const AnsiString chip =
        Links.StartLot ? Links.StartLot->txtEditChipType->Text() : Links.Settings->ChipType;
    return Links.AutoSetupHiwinDrives && Links.AutoSetupHiwinDrives(station, chip);
}

// Copies the edits and Selected to the station's slots on the lot start form, marks the reel as
// new and arms the scanner with the code to match.
void TfrmBarcode::ActivateTapeStation(int station, bool honeywell)
{
    if (station < 1 || station > 6) return;
    SelectedTapeStation = std::uint32_t(station);
    const std::size_t n = std::size_t(station);
    if (TfrmStartLot* lot = Links.StartLot) {
        lot->TapeBauNo[n] = txtEditBauNo->Text();
        lot->TapeGroup[n] = txtEditGroup->Text();
        lot->TapeQty[n] = txtEditQty->Text();
        // The form's arrays are indexed by station directly, but its bins start at 0: slot 10 goes
        // to element 9. The labels below start at 0 too.
        for (std::size_t slot = 1; slot <= 10; ++slot)
            lot->TapeMCResultBin[n][slot - 1] = Selected.MCResult[slot];
        lot->TapeLeader[n] = Selected.Leader;
        lot->TapeTrailer[n] = Selected.Trailer;
        lot->TapeSize[n] = Selected.ReelQty;
        if (vcl::TLabel* label = lot->lblTape[n - 1]) label->setColor(vcl::clLime);
    }
    if (Links.Settings) Links.Settings->*kNewReel[n - 1] = true;
    CBarcodeGUI* p = Links.Scanner ? Links.Scanner->Processor(station) : nullptr;
    if (p) {
        const IBarcodeLabel* last = p->GetScannedLabel();
        // Without a scanned label, or with one of another type, the cast gives null and each field
        // below is empty.
        const auto* l = dynamic_cast<const ILabelInfo*>(last);
        auto field = [l](AnsiString (ILabelInfo::*get)() const) {
            return l ? (l->*get)() : AnsiString();
        };
        using I = ILabelInfo;
        // HoneyWell matches against the label's own fields. Microscan takes product, quantity and
        // grouping from the edits, which also hold the values when no scan was made.
        if (honeywell)
            p->SetMatchCode(field(&I::GetProductNo), field(&I::GetQuantity), field(&I::GetDateCode),
                            field(&I::GetBatchNo), field(&I::GetLotID), field(&I::GetGrouping));
        else
            p->SetMatchCode(txtEditBauNo->Text(), std::to_string(IntOrZero(txtEditQty->Text())),
                            field(&I::GetDateCode), field(&I::GetBatchNo), field(&I::GetLotID),
                            txtEditGroup->Text());
        p->SetEnabled(true);
        p->ResetDisplay();
        const int rate = Links.Settings ? Links.Settings->ScanRate : 0;
        // The scan rate is left alone only for HoneyWell with the timer interval enabled.
        // Links.Scanner needs no test here, as p came from it.
        if (!honeywell || !(Links.Settings && Links.Settings->EnableTimerScanInterval))
            if (!p->SetScanTiming(unsigned(rate), 15))
                Links.Scanner->LogRefusedScanRate(station, rate);
        p->SaveScanSettings();
    }
    if (Links.OnlineLog)
        Links.OnlineLog(DateToStr(Now()) + " " + TimeToStr(Now()) +
                        " # Tape Reel Setup : Tape Station " + std::to_string(station) +
                        (honeywell ? " Activated with HoneyWell Scanner." : " Activated"));
}

// A plain return leaves the dialog open for another try; only setting the modal result ends it.
void TfrmBarcode::btnOKClick(vcl::TObject*)
{
    vcl::TCursorGuard busy;
    const int index = rgTapeSelection->ItemIndex();
    if (index < 0 || index > 5) {
        Box(Messages().GetMsgNoValidTapeSelected(), "TapeReel Setup - Tape Validation");
        return;
    }
    // The radio group lists the stations in reverse: index 0 is station 6, index 5 is station 1.
    const int station = 6 - index;
    SelectedTapeStation = std::uint32_t(station);
    const bool honeywell = HoneyWell();
    TfrmStartLot* lot = Links.StartLot;
    const bool scanOption = lot && lot->OptionBoxes[controlfile::ScanOption] &&
                            lot->OptionBoxes[controlfile::ScanOption]->Checked();
    if (Ask(Links.LoadFromScanner, false)) {
        if (!ScanReelLabel(station, honeywell)) return;
        // Failed lot data closes the dialog as cancelled, unlike a failed scan, which keeps it
        // open.
        if (!LoadLotDataByLabel(honeywell)) {
            setModalResult(vcl::mrCancel);
            return;
        }
    } else if (scanOption) {
        if (!ScanReelLabel(station, honeywell)) return;
        if (!LocateSubTypeByLabel(honeywell)) return;
        // Motor limits are set only on the Microscan path and only with the automatic option on; a
        // failure stops before the station is activated.
        if (!honeywell && Links.Settings &&
            Links.Settings->ActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot &&
            !SetupTapeMotorTorque(station))
            return;
    } else if (CBarcodeGUI* p = Links.Scanner ? Links.Scanner->Processor(station) : nullptr) {
        // No scan is asked for here, so the scanner goes back to its first scan set and the edits
        // stand as shown.
        p->SetEnabled(true);
        p->ResetToFirstScanSet();
    }
    ActivateTapeStation(station, honeywell);
    if (lot) lot->TapeStationChanged[std::size_t(station)] = true;
    setModalResult(vcl::mrOk);
}

void TfrmBarcode::btnAbortReelClick(vcl::TObject*)
{
    const int index = rgTapeSelection->ItemIndex();
    // Without a chosen station nothing happens and no message appears; the index maps to the
    // station as in OK.
    if (index < 0 || index > 5) return;
    const int station = 6 - index;
    if (Box(Messages().GetMsgConfirmClearSelectedTape(), "Tape Reel Setup - Clear Selection",
            vcl::MB_OKCANCEL) == vcl::IDOK &&
        Links.StartLot)
        Links.StartLot->ClearTapeStation(station);
    KeepReelLabel(station, AnsiString());
    if (Ask(Links.ForceNewTapeReelScan, false) && Links.Plc) Links.Plc->StopRequest = true;
    setModalResult(vcl::mrOk);
}

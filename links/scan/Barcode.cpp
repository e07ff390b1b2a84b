#include "links/scan/Barcode.h"

#include "core/GlobalVariable.h"
#include "links/scan/Scanner.h"
#include "model/FlexiBin.h"
#include "model/LotManagement.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

#include <string>

TfrmBarcode* frmBarcode = nullptr;

namespace {

using G = TGlobalVariable;
bool G::*const kScanner[] = {&G::ActivateScanner1, &G::ActivateScanner2, &G::ActivateScanner3,
                             &G::ActivateScanner4, &G::ActivateScanner5, &G::ActivateScanner6};
bool G::*const kNewReel[] = {&G::TS1NewReel, &G::TS2NewReel, &G::TS3NewReel,
                             &G::TS4NewReel, &G::TS5NewReel, &G::TS6NewReel};

int Box(const AnsiString& text, const AnsiString& caption, int flags = vcl::MB_OK)
{
    return vcl::Application->MessageBox(text, caption, flags);
}

// A whole number as the class library converts one, 0 when it is none.
int IntOrZero(const AnsiString& text)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : 0;
}

}  // namespace

TfrmBarcode::TfrmBarcode(vcl::TComponent* owner) : vcl::TForm(owner)
{
    reelsetup::BuildDialog(*this, "ProductNo :", "Group :");
}

bool TfrmBarcode::Honeywell() const
{
    const int type = Links.Settings ? Links.Settings->TapeScannerType : 0;
    return type != 0 && type != 1;
}

void TfrmBarcode::FormShow(vcl::TObject*)
{
    const TReelSetupSelection pre =
        Links.Preselection ? Links.Preselection() : TReelSetupSelection{};
    CurrentReel = pre.Reel;
    selected_ = 0;
    reelsetup::ShowPreselection(*this, pre.Texts.BauNo, pre.Texts.Group, pre.Texts.Qty);
}

void TfrmBarcode::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    if (Links.ClearPreselection) Links.ClearPreselection();
    Action = vcl::caHide;
}

void TfrmBarcode::rgTapeSelectionClick(vcl::TObject*)
{
    reelsetup::TakeStationClick(*this, Links.Settings,
                                Links.DualLotSide ? Links.DualLotSide() : AnsiString());
}

bool TfrmBarcode::ScanReelLabel(int station, bool honeywell)
{
    TfrmScanner* scanner = Links.Scanner;
    const bool usable = Links.Settings && station >= 1 && station <= 6 &&
                        Links.Settings->*kScanner[station - 1] && scanner &&
                        scanner->IsReaderPortOpen(station, honeywell);
    if (!usable) {
        reelsetup::TellReaderNotOpen(station, honeywell);
        return false;
    }
    CBarcodeGUI* p = scanner->Processor(station);
    if (!p) return false;
    const ILabelInfo* info =
        reelsetup::ScanLabel(*p, honeywell, ScanResultWaitMs, [this] { Repaint(); });
    if (!info) return false;
    labelProduct_ = info->GetProductNo();
    labelQty_ = info->GetQuantity();
    labelGroup_ = info->GetGrouping();
    lotID_ = info->GetLotID();
    batchNo_ = info->GetBatchNo();
    dateCode_ = info->GetDateCode();
    txtEditBauNo->setText(labelProduct_);
    txtEditQty->setText(labelQty_);
    txtEditGroup->setText(labelGroup_);
    return true;
}

// The matching row's reel columns into the current reel data, then the FC bin number.
bool TfrmBarcode::ReadReelRow(bool flexiAlways)
{
    TReelData& reel = CurrentReel;
    db::TQuery& q = *Links.StartLotQuery;
    try {
        for (int slot = 1; slot <= 10; ++slot)
            reel.MCResult[std::size_t(slot)] =
                std::int16_t(q.FieldByName("MCResult" + std::to_string(slot))->AsInteger());
        reel.Leader = q.FieldByName("Leader")->AsInteger();
        reel.Trailer = q.FieldByName("Trailer")->AsInteger();
        reel.ReelQty = q.FieldByName("ReelQty")->AsInteger();
    } catch (const std::exception&) {
        Box("Cannot extract detail taping info in SubChip list for selected ChipType !",
            "Barcode - SubType Extraction Problem");
        return false;
    }
    if (Links.FlexiBin && (flexiAlways || Links.FlexiBin->Activated))
        Links.FlexiBin->SetFCBinNo(reel.MCResult[1]);
    return true;
}

bool TfrmBarcode::CheckReelInfoMicroscan()
{
    if (!Links.StartLotQuery) return false;
    db::TQuery& q = *Links.StartLotQuery;
    if (!q.Active()) q.Open();
    const AnsiString chip = Links.ChipType ? Links.ChipType() : AnsiString();
    const int qty = StrToInt(txtEditQty->Text());  // not a number: the caller tells it
    if (!q.Locate("ChipType;Grouping;BauNo;ReelQty",
                  std::vector<db::Variant>{chip, labeltext::Trim(txtEditGroup->Text()),
                                           labeltext::Trim(txtEditBauNo->Text()), qty})) {
        Box("Cannot find match in SubChip list for selected ChipType !",
            "Barcode - SubChipType Not Found");
        return false;
    }
    if (!ReadReelRow(true)) return false;
    return Links.Settings && Links.Settings->ActivateARC ? SendArcNewReel() : true;
}

bool TfrmBarcode::CheckReelInfoHoneywell()
{
    if (!Links.StartLotQuery) return false;
    const CLotManagement* lots = Links.LotManagement;
    const bool retape = lots && lots->ActivateRetapeOrTestNTapeOption;
    const bool sorterTraveller = lots && lots->ActivateTestNTapeUsingSorterLotTraveler;
    const bool retapeOn = lots && lots->RetapeOption;
    const AnsiString mode = Links.RecipeMode ? Links.RecipeMode() : AnsiString();
    const bool travellerCheck = (!retape && !sorterTraveller) ||
                                (!retape && sorterTraveller && mode != "SPC/CAL") ||
                                (retape && retapeOn);
    if (travellerCheck && Links.Settings) {
        const G& g = *Links.Settings;
        if (labeltext::Trim(txtEditBauNo->Text()) != labeltext::Trim(g.TapeLabelProductNo) ||
            labeltext::Trim(txtEditGroup->Text()) != labeltext::Trim(g.LotTravellerGrouping)) {
            Box("ProductNo mismatch with Tape Barcode Label Info or Grouping mismatch with Lot "
                "Traveler Grouping info !",
                "Barcode - Scanned Data Mismatch", vcl::MB_OK | vcl::MB_ICONWARNING);
            return false;
        }
    }
    db::TQuery& q = *Links.StartLotQuery;
    if (!q.Active()) q.Open();
    const AnsiString chip = Links.ChipType ? Links.ChipType() : AnsiString();
    const int qty = StrToInt(txtEditQty->Text());
    if (!q.Locate("ChipType;ReelQty", std::vector<db::Variant>{chip, qty})) {
        Box("Invalid Tape Reel Info !\r\nPlease check and setup the correct reel info (ReelSize, "
            "Leader, Trailer) before scan again !",
            "Barcode - Reel Info", vcl::MB_OK | vcl::MB_ICONWARNING);
        return false;
    }
    if (!ReadReelRow(true)) return false;
    return Links.Settings && Links.Settings->ActivateARC ? SendArcNewReel() : true;
}

bool TfrmBarcode::LoadLotData(bool honeywell)
{
    if (!Links.StartLotQuery) return false;
    db::TQuery& q = *Links.StartLotQuery;
    const AnsiString bau = honeywell ? labeltext::Trim(txtEditBauNo->Text()) : txtEditBauNo->Text();
    const AnsiString group =
        honeywell ? labeltext::Trim(txtEditGroup->Text()) : txtEditGroup->Text();
    // Both readers' quantities go as whole numbers: the column is one.
    reelsetup::OpenLotDataQuery(q, bau, group, IntOrZero(txtEditQty->Text()));
    const bool read = reelsetup::ReadLotData(
        q,
        [this](const char* field, const AnsiString& value) {
            if (Links.SetLotField) Links.SetLotField(field, value);
        },
        CurrentReel,
        [this](std::int16_t bin) {
            if (Links.FlexiBin && Links.FlexiBin->Activated) Links.FlexiBin->SetFCBinNo(bin);
        });
    q.Close();
    if (!read) return false;
    return Links.Settings && Links.Settings->ActivateARC ? SendArcNewReel() : true;
}

void TfrmBarcode::ActivateStation(int station, bool honeywell)
{
    selected_ = station;
    const TReelLabelTexts texts{txtEditBauNo->Text(), txtEditGroup->Text(), txtEditQty->Text()};
    if (Links.StoreStation) Links.StoreStation(station, texts, CurrentReel);
    if (Links.Settings) Links.Settings->*kNewReel[station - 1] = true;
    CBarcodeGUI* p = Links.Scanner ? Links.Scanner->Processor(station) : nullptr;
    if (p) {
        if (honeywell)
            p->SetMatchCode(labelProduct_, labelQty_, labelGroup_, lotID_, batchNo_, dateCode_);
        else
            p->SetMatchCode(texts.BauNo, std::to_string(IntOrZero(texts.Qty)), texts.Group, lotID_,
                            batchNo_, dateCode_);
        p->SetEnabled(true);
        p->ResetDisplay();
        const bool arc = Links.Settings && Links.Settings->ActivateARC;
        const int rate = Links.Settings ? Links.Settings->ScanRate : 0;
        if (!honeywell || !(Links.Settings && Links.Settings->EnableTimerScanInterval)) {
            // A refused rate keeps the station's timing (the processor's rules decide); the
            // refusal is logged so the scan interval in use is never a guess.
            if (!(arc ? p->SetScanTiming(0, 0) : p->SetScanTiming(unsigned(rate), 15)))
                Links.Scanner->LogRefusedScanRate(station, rate);
        }
        p->SaveScanSettings();
    }
    if (Links.OnlineLog)
        Links.OnlineLog(DateToStr(Now()) + " " + TimeToStr(Now()) +
                        " # Tape Reel Setup : Tape Station " + std::to_string(station) +
                        (honeywell ? " Activated with HoneyWell Scanner."
                                   : " Activated with MicroScan Scanner."));
}

bool TfrmBarcode::SendArcNewReel()
{
    TfrmScanner* scanner = Links.Scanner;
    if (!scanner) return false;
    scanner->SetArcInfoAvailableBit();
    Clock->SleepFor(std::chrono::milliseconds(150));
    const TReelData& reel = CurrentReel;
    const AnsiString text = Links.Settings ? Links.Settings->TapeLabelProductNoLine : AnsiString();
    if (scanner->CommARC1->TriggerNewReel(text, unsigned(reel.Leader), unsigned(reel.Trailer)))
        return true;
    const AnsiString line = FormatDateTime("dd/mm/yyyy h:nn:ss AM/PM", Clock->Now()) +
                            " @# : Fail to send ARC New Reel Command!";
    scanner->txtREScanner->Lines()->Insert(0, line);
    scanner->AddLogLine(line);
    Box("Fail to send ARC New Reel Command!", "Start Lot - ARC New Reel",
        vcl::MB_OK | vcl::MB_ICONERROR);
    scanner->ClearArcInfoAvailableBit();
    return false;
}

void TfrmBarcode::btnOKClick(vcl::TObject*)
{
    vcl::TCursorGuard busy;
    const int index = rgTapeSelection->ItemIndex();
    if (index < 0 || index > 5) {
        Box("No valid tape selected !", "TapeReel Setup - Tape Validation");
        return;
    }
    const int station = 6 - index;
    selected_ = station;
    const bool honeywell = Honeywell();
    if (!ScanReelLabel(station, honeywell)) return;
    if (Links.LoadFromScanner && Links.LoadFromScanner()) {
        if (!LoadLotData(honeywell)) {
            setModalResult(vcl::mrCancel);
            return;
        }
    } else {
        try {
            if (!(honeywell ? CheckReelInfoHoneywell() : CheckReelInfoMicroscan())) return;
        } catch (const EConvertError& e) {
            Box(e.what(), "Tape Reel Setup", vcl::MB_OK | vcl::MB_ICONERROR);
            return;
        }
    }
    ActivateStation(station, honeywell);
    if (Links.SetReelChanged) Links.SetReelChanged(station);
    setModalResult(vcl::mrOk);
}

void TfrmBarcode::btnCancelClick(vcl::TObject*)
{
    if (Links.ClearPreselection) Links.ClearPreselection();
    setModalResult(vcl::mrCancel);
}

void TfrmBarcode::btnAbortReelClick(vcl::TObject*)
{
    const int index = rgTapeSelection->ItemIndex();
    if (index < 0 || index > 5) return;
    if (Box("Are you sure want to clear selected Tape ?", "Tape Reel Setup - Clear Selection",
            vcl::MB_OKCANCEL) == vcl::IDOK &&
        Links.ClearTapeStation)
        Links.ClearTapeStation(unsigned(6 - index));
    setModalResult(vcl::mrOk);
}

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
#include <vector>

TfrmBarcode* frmBarcode = nullptr;

namespace {

using startlot::Messages;

using G = TGlobalVariable;
bool G::*const kActivated[] = {&G::ActivatedTS1, &G::ActivatedTS2, &G::ActivatedTS3,
                               &G::ActivatedTS4, &G::ActivatedTS5, &G::ActivatedTS6};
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

bool Rescan(const AnsiString& text)
{
    return vcl::Dialogs::MessageDlg(text, vcl::mtConfirmation,
                                    vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbNo}, 0) == vcl::mrYes;
}

int IntOrZero(const AnsiString& text)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : 0;
}

template <class F>
bool Ask(const F& f, bool fallback)
{
    return f ? f() : fallback;
}

}  // namespace

TfrmBarcode::TfrmBarcode(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmBarcode;
    auto edit = [](int length) { return [length](TEdit& e) { e.setMaxLength(length); }; };
    Build(*this,
          FormRow("frmBarcode")
              .Caption("Tape Reel Setup")
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .ClientSize(470, 210),
          {
              VCL_ROW(rgTapeSelection)
                  .Caption("Tape Selection")
                  .Bounds(8, 8, 454, 50)
                  .Enabled(false)
                  .Init([](TRadioGroup& g) {
                      g.setColumns(6);
                      for (const char* item :
                           {"Tape6", "Tape5", "Tape4", "Tape3", "Tape2", "Tape1"})
                          g.Items()->Add(item);
                  })
                  .OnClick(&F::rgTapeSelectionClick),
              VCL_ROW_OF(TLabel, "lblBAUNo").Caption("Product No. :").Bounds(16, 72, 90, 18),
              VCL_ROW(txtEditBauNo).Bounds(110, 68, 150, 24).Init(edit(10)),
              VCL_ROW_OF(TLabel, "lblGroup").Caption("Grouping :").Bounds(16, 102, 90, 18),
              VCL_ROW(txtEditGroup).Bounds(110, 98, 150, 24).Init(edit(5)),
              VCL_ROW_OF(TLabel, "lblQty").Caption("Reel Type").Bounds(16, 132, 90, 18),
              VCL_ROW(txtEditQty).Bounds(110, 128, 150, 24).Init(edit(5)),
              VCL_ROW(btnCancel)
                  .Caption("Cancel")
                  .Bounds(380, 170, 80, 30)
                  .OnClick(&F::btnCancelClick),
              VCL_ROW(btnOK).Caption("OK").Bounds(290, 170, 80, 30).OnClick(&F::btnOKClick),
              VCL_ROW(btnAbortReel)
                  .Caption("Abort Reel")
                  .Bounds(16, 170, 100, 30)
                  .OnClick(&F::btnAbortReelClick),
          });
    for (TEdit* e : {txtEditBauNo, txtEditGroup}) e->setReadOnly(true);
}

bool TfrmBarcode::HoneyWell() const
{
    const int type = Links.Settings ? Links.Settings->TapeScannerType : 0;
    return type != 0 && type != 1;
}

AnsiString TfrmBarcode::MicroscanLabelData(const ILabelInfo& l)
{
    AnsiString data = "X" + l.GetProductNo() + "Q" + std::to_string(IntOrZero(l.GetQuantity())) +
                      "G" + l.GetGrouping() + "S" + l.GetSerialNo();
    if (!l.GetLotID().empty() || !l.GetBatchNo().empty())
        data += "," + l.GetLotID() + "," + l.GetBatchNo();
    return data;
}

AnsiString TfrmBarcode::HoneyWellLabelData(const ILabelInfo& l)
{
    return l.GetProductNo() + l.GetLotID() + l.GetGrouping() + l.GetQuantity() + l.GetSerialNo() +
           l.GetDateCode();
}

void TfrmBarcode::FormShow(vcl::TObject*)
{
    const TReelSelection pre = Links.Preselection ? Links.Preselection() : TReelSelection{};
    Selected = pre.Taping;
    for (auto [e, text] : {std::pair{txtEditBauNo, pre.ProductNo},
                           std::pair{txtEditGroup, pre.Grouping},
                           std::pair{txtEditQty, pre.ReelQtyText}}) {
        e->setReadOnly(true);
        e->setText(text);
    }
    rgTapeSelection->setItemIndex(-1);
    SelectedTapeStation = 0;
    rgTapeSelection->setEnabled(true);
}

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
    rgTapeSelection->setEnabled(false);
    const AnsiString side = Links.DualLotSide ? Links.DualLotSide() : AnsiString();
    const int index = rgTapeSelection->ItemIndex();
    if (index >= 0 && index <= 5) {
        const int station = 6 - index;
        const bool activated = Links.Settings && Links.Settings->*kActivated[station - 1];
        const bool refused = station >= 5   ? !side.empty()
                             : station >= 3 ? side == "A"
                                            : side == "B";
        if (!activated || refused) {
            rgTapeSelection->setItemIndex(-1);
            Box(Messages().GetMsgTapeNotActivated(std::to_string(station)),
                "frmBarcode->TapeStationSelect");
        }
    } else {
        rgTapeSelection->setItemIndex(-1);
    }
    rgTapeSelection->setEnabled(true);
}

void TfrmBarcode::KeepReelLabel(int station, const AnsiString& data)
{
    if (Links.Scanner) Links.Scanner->SetTapeLabelData(station, data);
    if (Links.SetSecsGemLabel) Links.SetSecsGemLabel(station, data);
    if (Ask(Links.ForceNewTapeReelScan, false) && Links.UserSettings) {
        Links.UserSettings->SetHandshakeBit(kReelScannedGroup, std::uint8_t(1u << (station - 1)),
                                            !data.empty());
        Links.UserSettings->WriteUserSettings();
    }
}

bool TfrmBarcode::ScanReelLabel(int station, bool honeywell)
{
    if (station < 1 || station > 6) return false;
    const AnsiString n = std::to_string(station);
    TfrmScanner* scanner = Links.Scanner;
    if (!(Links.Settings && Links.Settings->*kScanner[station - 1] && scanner &&
          scanner->IsReaderPortOpen(station, honeywell))) {
        if (honeywell)
            Box(Messages().GetMsgScannerPortNotOpened(), "HoneyWell Scanner" + n + " - Com Port",
                vcl::MB_OK | vcl::MB_ICONERROR);
        else
            Box(Messages().GetMsgScannerPortNotOpened(), "Scanner" + n + " - Com Port");
        return false;
    }
    CBarcodeGUI* p = scanner->Processor(station);
    if (!p) return false;
    p->SetEnabled(true);
    bool ok = false;
    for (;;) {
        Repaint();
        p->ResetToFirstScanSet();
        p->StartScan(false);
        if (!p->WaitForScanResult(ScanResultWaitMs)) {
            if (honeywell) {
                Box("Scanner timeout !\r\nPlease scan barcode again !", "Barcode Validation",
                    vcl::MB_OK | vcl::MB_ICONERROR);
                break;
            }
            if (Rescan("Scanner has timeout. Rescan?")) continue;
            break;
        }
        const IBarcodeLabel* label = p->GetScannedLabel();
        const auto* info = dynamic_cast<const ILabelInfo*>(label);
        if (label && info && label->IsValid()) {
            txtEditBauNo->setText(info->GetProductNo());
            txtEditQty->setText(info->GetQuantity());
            txtEditGroup->setText(info->GetGrouping());
            KeepReelLabel(station, honeywell ? HoneyWellLabelData(*info) : MicroscanLabelData(*info));
            ok = true;
            break;
        }
        if (honeywell) {
            Box("Invalid barcode !\r\nPlease scan valid barcode !", "Barcode Validation",
                vcl::MB_OK | vcl::MB_ICONERROR);
            break;
        }
        if (!Rescan("Invalid barcode. Rescan?")) break;
    }
    p->SetEnabled(false);
    return ok;
}

bool TfrmBarcode::LocateSubTypeByLabel(bool honeywell)
{
    db::TQuery* q = Links.StartLotQuery ? Links.StartLotQuery() : nullptr;
    const AnsiString chip = Links.StartLot ? Links.StartLot->txtEditChipType->Text() : AnsiString();
    const AnsiString group = txtEditGroup->Text(), bau = txtEditBauNo->Text();
    const AnsiString qty = txtEditQty->Text();
    // The Microscan texts go as read; a quantity that is no number matches no numeric row.
    db::Variant reelQty = IntOrZero(qty);
    if (!honeywell && std::to_string(IntOrZero(qty)) != qty) reelQty = qty;
    bool found = false;
    if (q) {
        if (!q->Active()) q->Open();
        found = q->Locate("ChipType;Grouping;BauNo;ReelQty",
                          std::vector<db::Variant>{chip,
                                                   honeywell ? labeltext::Trim(group) : group,
                                                   honeywell ? labeltext::Trim(bau) : bau,
                                                   reelQty});
    }
    if (!found) {
        Box(Messages().GetMsgSubChipNoMatch(), "Barcode - SubChipType Not Found");
        return false;
    }
    try {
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

bool TfrmBarcode::LoadLotDataByLabel(bool honeywell)
{
    db::TQuery* query = Links.StartLotQuery ? Links.StartLotQuery() : nullptr;
    if (!query) {
        Box(Messages().GetMsgChipTypeNotFound(), "Start Lot - Cant Find ChipType");
        return false;
    }
    db::TQuery& q = *query;
    q.Close();
    q.SQL()->Clear();
    // The label's values are parameters of the statement, never part of its text.
    q.SQL()->Add(
        "SELECT * FROM Sub_Type S, Chip_Type C, ReelInfo R WHERE S.ChipType = C.ChipType AND "
        "S.ReelType = R.ReelType AND S.BauNo = :BauNo AND S.Grouping = :Grouping AND R.ReelQty = "
        ":ReelQty ORDER BY S.ChipType");
    const AnsiString bau = txtEditBauNo->Text(), group = txtEditGroup->Text();
    q.ParamByName("BauNo")->setAsString(honeywell ? labeltext::Trim(bau) : bau);
    q.ParamByName("Grouping")->setAsString(honeywell ? labeltext::Trim(group) : group);
    // The column holds whole numbers, so both readers' quantities go as one.
    q.ParamByName("ReelQty")->setAsInteger(IntOrZero(txtEditQty->Text()));
    q.Open();
    const CStringTable& m = Messages();
    TfrmStartLot* lot = Links.StartLot;
    struct Column {
        const char* field;
        AnsiString text;
        const char* caption;
        vcl::TEdit* TfrmStartLot::*edit;
    };
    const Column texts[] = {
        {"ChipType", m.GetMsgChipTypeNotFound(), "Start Lot - Cant Find ChipType",
         &TfrmStartLot::txtEditChipType},
        {"ZU300No1TestFile", m.GetMsgTestProgramNotFound("1"), "Start Lot - Test1 Test Program",
         &TfrmStartLot::txtEditLotStTesterNo1TestFile},
        {"ZU300No2TestFile", m.GetMsgTestProgramNotFound("2"), "Start Lot - Test2 Test Program",
         &TfrmStartLot::txtEditLotStTesterNo2TestFile},
        {"ZU300No1CalFile", m.GetMsgTestProgramNotFound("1"),
         "Start Lot - Test1 Calibration Program", &TfrmStartLot::txtEditLotStTesterNo1CalFile},
        {"ZU300No2CalFile", m.GetMsgTestProgramNotFound("2"),
         "Start Lot - Test2 Calibration Program", &TfrmStartLot::txtEditLotStTesterNo2CalFile},
        {"ControlFile", m.GetMsgControlFileNameNotValid(), "Start Lot - Control File Validation",
         &TfrmStartLot::txtEditControlFile},
    };
    const bool empty = q.Eof();
    for (const Column& c : texts) {
        const db::TField* f = empty ? nullptr : q.FindField(c.field);
        if (!f) {
            Box(c.text, c.caption);
            return false;
        }
        if (lot) (lot->*c.edit)->setText(f->AsString());
    }
    auto integer = [&](const std::string& field, std::int32_t& out) {
        const db::TField* f = q.FindField(field);
        if (!f) return false;
        try {
            out = f->AsInteger();
        } catch (const std::exception&) {
            return false;
        }
        return true;
    };
    for (int slot = 1; slot <= 10; ++slot) {
        std::int32_t v = 0;
        if (!integer("MCResult" + std::to_string(slot), v)) {
            Box(m.GetMsgBinNoNotValid(), "Start Lot - BinNo Validation");
            return false;
        }
        Selected.MCResult[std::size_t(slot)] = std::int16_t(v);
    }
    if (Links.FlexiBin && Links.FlexiBin->Activated)
        Links.FlexiBin->SetFCBinNo(Selected.MCResult[1]);
    const struct {
        const char* field;
        std::int32_t TReelTaping::*to;
        AnsiString text;
        const char* caption;
    } numbers[] = {
        {"ReelQty", &TReelTaping::ReelQty, m.GetMsgReelQtyNotValid(),
         "Start Lot -ReelInfo Validation"},
        {"Leader", &TReelTaping::Leader, m.GetMsgTapeLeaderNotValid(),
         "Start Lot - LeaderInfo Validation"},
        {"Trailer", &TReelTaping::Trailer, m.GetMsgTapeTrailerNotValid(),
         "Start Lot - TrailerInfo Validation"},
    };
    for (const auto& c : numbers)
        if (!integer(c.field, Selected.*c.to)) {
            Box(c.text, c.caption);
            return false;
        }
    q.Close();
    return true;
}

bool TfrmBarcode::SetupTapeMotorTorque(int station)
{
    if (station < 1 || station > 6 || !Links.Settings || !(Links.Settings->*kHiwin[station - 1]))
        return true;
    return Links.AutoSetupHiwinDrives && Links.AutoSetupHiwinDrives(station);
}

void TfrmBarcode::ActivateTapeStation(int station, bool honeywell)
{
    if (station < 1 || station > 6) return;
    SelectedTapeStation = std::uint32_t(station);
    const std::size_t n = std::size_t(station);
    if (TfrmStartLot* lot = Links.StartLot) {
        lot->TapeBauNo[n] = txtEditBauNo->Text();
        lot->TapeGroup[n] = txtEditGroup->Text();
        lot->TapeQty[n] = txtEditQty->Text();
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
        const auto* l = dynamic_cast<const ILabelInfo*>(last);
        auto field = [l](AnsiString (ILabelInfo::*get)() const) {
            return l ? (l->*get)() : AnsiString();
        };
        using I = ILabelInfo;
        if (honeywell)
            p->SetMatchCode(field(&I::GetProductNo), field(&I::GetQuantity),
                            field(&I::GetDateCode), field(&I::GetBatchNo), field(&I::GetLotID),
                            field(&I::GetGrouping));
        else
            p->SetMatchCode(txtEditBauNo->Text(), std::to_string(IntOrZero(txtEditQty->Text())),
                            field(&I::GetDateCode), field(&I::GetBatchNo), field(&I::GetLotID),
                            txtEditGroup->Text());
        p->SetEnabled(true);
        p->ResetDisplay();
        const int rate = Links.Settings ? Links.Settings->ScanRate : 0;
        if (!honeywell || !(Links.Settings && Links.Settings->EnableTimerScanInterval))
            if (!p->SetScanTiming(unsigned(rate), 15)) Links.Scanner->LogRefusedScanRate(station, rate);
        p->SaveScanSettings();
    }
    if (Links.OnlineLog)
        Links.OnlineLog(DateToStr(Now()) + " " + TimeToStr(Now()) +
                        " # Tape Reel Setup : Tape Station " + std::to_string(station) +
                        (honeywell ? " Activated with HoneyWell Scanner." : " Activated"));
}

void TfrmBarcode::btnOKClick(vcl::TObject*)
{
    vcl::TCursorGuard busy;
    const int index = rgTapeSelection->ItemIndex();
    if (index < 0 || index > 5) {
        Box(Messages().GetMsgNoValidTapeSelected(), "TapeReel Setup - Tape Validation");
        return;
    }
    const int station = 6 - index;
    SelectedTapeStation = std::uint32_t(station);
    const bool honeywell = HoneyWell();
    TfrmStartLot* lot = Links.StartLot;
    const bool scanOption =
        lot && lot->OptionBoxes[controlfile::ScanOption] &&
        lot->OptionBoxes[controlfile::ScanOption]->Checked();
    if (Ask(Links.LoadFromScanner, false)) {
        if (!ScanReelLabel(station, honeywell)) return;
        if (!LoadLotDataByLabel(honeywell)) {
            setModalResult(vcl::mrCancel);
            return;
        }
    } else if (scanOption) {
        if (!ScanReelLabel(station, honeywell)) return;
        if (!LocateSubTypeByLabel(honeywell)) return;
        if (!honeywell && Links.Settings &&
            Links.Settings->ActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot &&
            !SetupTapeMotorTorque(station))
            return;
    } else if (CBarcodeGUI* p = Links.Scanner ? Links.Scanner->Processor(station) : nullptr) {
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

// The reel setup dialog of the variant program bound to its neighbours, and the lot start's
// ScanReelLabels bound to the dialog's modal result.
//
// The lot start's chosen sub-type (the row last double-clicked in its sub-type grid) is the
// dialog's preselection, and the master data module's start-lot query its look-ups'.
#include "app/ReelDialogBinding.h"

#include "app/ExchangeBinding.h"
#include "app/MainForm.h"
#include "links/scan/Scanner.h"
#include "links/tester/Tester.h"
#include "model/CreateNewLot.h"
#include "model/DMChip.h"
#include "secsgem/SecsGemClient.h"
#include "secsgem/SecsGemForm.h"
#include "tapemotor/HiwinTapeMotorForm.h"
#include "ui/lot/Barcode.h"
#include "ui/lot/StartLot.h"

void BindReelDialog()
{
    if (!frmBarcode) return;
    TBarcodeFormLinks& l = frmBarcode->Links;
    if (frmMainForm) {
        l.Plc = frmMainForm->PCPLC.get();
        l.Settings = frmMainForm->GlobalVariable.get();
    }
    l.StartLot = frmStartLot;
    l.Scanner = frmScanner;
    l.UserSettings = ExchangeUserSettings();
    // A reel taken sets the flexible bins' FC bin number, which the lot start then sends.
    if (frmTester) l.FlexiBin = frmTester->FlexiBin;
    if (frmStartLot) l.ForceNewTapeReelScan = frmStartLot->Links.ForceNewTapeReelScan;
    // Asked of the lot start when the dialog needs it, so the side is the one the host link
    // binds there, whichever binding comes first.
    l.DualLotSide = [] {
        return frmStartLot && frmStartLot->Links.DualLotSide ? frmStartLot->Links.DualLotSide()
                                                             : AnsiString();
    };
    l.LoadFromScanner = [] { return frmCreateNewLot && frmCreateNewLot->LoadFromScanner; };
    l.SetSecsGemLabel = [](int station, const AnsiString& text) {
        TSecsGemTHDataClientTCPIP* c = frmSECSGEM ? frmSECSGEM->Client() : nullptr;
        if (c && c->Activate) c->SetTapeLabelData(station, text);
    };
    l.AutoSetupHiwinDrives = [](int station, const AnsiString& chipType) {
        return frmHiwinTapeMotorConfiguration &&
               frmHiwinTapeMotorConfiguration->AutoSetupHiwinDrives(station, chipType);
    };
    l.StartLotQuery = []() -> db::TQuery* {
        return clsDMChip ? clsDMChip->dboQueryStartLot.get() : nullptr;
    };
    // The sub-type row the operator last double-clicked on the lot start.
    l.Preselection = [] {
        TReelSelection s;
        if (!frmStartLot) return s;
        const TfrmStartLot& f = *frmStartLot;
        s.ProductNo = f.SelectedBauNo;
        s.Grouping = f.SelectedGroup;
        s.ReelQtyText = f.SelectedQty;
        s.Taping.MCResult = f.SelectedMCResultBin;
        s.Taping.Leader = f.SelectedLeader;
        s.Taping.Trailer = f.SelectedTrailer;
        s.Taping.ReelQty = f.SelectedReelQty;
        return s;
    };
    l.ClearPreselection = [] {
        if (!frmStartLot) return;
        frmStartLot->SelectedBauNo.clear();
        frmStartLot->SelectedGroup.clear();
        frmStartLot->SelectedQty.clear();
    };
    if (frmStartLot)
        frmStartLot->Links.ScanReelLabels = [] {
            return frmBarcode && frmBarcode->ShowModal() == vcl::mrOk;
        };
}

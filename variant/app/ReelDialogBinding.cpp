// The reel setup dialog of the variant program bound to its neighbours, and the lot start's
// ScanReelLabels bound to the dialog's modal result.
//
// Still unbound, each listed in bindings/Unbound.def with the window that will own it: the lot
// start's chosen sub-type (its grid keeps no chosen texts yet), the master data module's start-lot
// query (TclsDMChip, a shell) and the host file link's online log (TTfrmOrvonetOnline, a shell).
#include "app/ReelDialogBinding.h"

#include "app/ExchangeBinding.h"
#include "app/MainForm.h"
#include "links/scan/Scanner.h"
#include "model/CreateNewLot.h"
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
    l.AutoSetupHiwinDrives = [](int station) {
        return frmHiwinTapeMotorConfiguration &&
               frmHiwinTapeMotorConfiguration->AutoSetupHiwinDrives(station);
    };
    if (frmStartLot)
        frmStartLot->Links.ScanReelLabels = [] {
            return frmBarcode && frmBarcode->ShowModal() == vcl::mrOk;
        };
}

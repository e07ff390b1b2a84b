/*
 * Connects the QA result, main, print-bin, detape and bin slip windows once they exist.
 * BindTapeProgramLinks does this in three steps: the QA dialog, then the main window's bin scans
 * and print-bin hooks, then the detape window with several smaller dialogs. Each step is skipped
 * when a window it depends on is missing. Object pointers such as Plc are taken once at binding,
 * while the lambdas look up their windows at each call and answer with a neutral value if one is
 * gone.
 */
#include "app/bindings/TapeProgramBindings.h"

#include "core/Base.h"
#include "core/GlobalVariable.h"
#include "dblink/BinSlip.h"
#include "dblink/BinSlipBinMapping.h"
#include "dblink/ReprintBinSlipLabel.h"
#include "dblink/BinBarcode.h"
#include "hostlink/Orvonet.h"
#include "links/scan/DetapeForm.h"
#include "links/scan/QAResultForm.h"
#include "links/tester/HandOver.h"
#include "links/tester/MC300B.h"
#include "links/tester/Tester.h"
#include "reports/VarianceCount.h"
#include "model/TapeStation.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "plc/PLCUserSettings.h"
#include "station/Station.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainFormDevices.h"
#include "ui/main/PrintBin.h"
#include "ui/lot/StartLot.h"
#include "ui/setup/SystemSetupForm.h"

#include <exception>

namespace {

// The handheld page's port, opened once the main window's scanner component has its handlers;
// the page's status label then tells the bin display whether it is open.
void OpenHandheldScanner(TfrmMainForm& main, const CBinBarcode& barcode)
{
    // All three are needed: scanning switched on in the bin-barcode object, the main window's
    // scanner component, and the setup form that does the connecting.
    if (!barcode.ActivateScanner || !main.HandheldScanner || !frmSystemSetupForm) return;
    frmSystemSetupForm->ConnectHandheldScanner();
}

// Besides the detape links this sets the hooks of the reprint, error and bin mapping windows and
// of the main menu. Its caller runs it only when both the detape and the main window exist, so
// without a detape window those hooks stay unset too.
void BindDetape(TfrmDetape& detape, TfrmMainForm& main)
{
    // A reference, so the assignments below land in the form itself and not in a copy.
    TDetapeLinks& l = detape.Links;
    l.Plc = main.PCPLC.get();
    l.UserSettings = main.PLCUserSettings.get();
    l.LotNumber = [] {
        // The fallback is a single space, not an empty string, so a test for empty text does not
        // detect it.
        return frmMainForm && frmMainForm->GlobalVar ? frmMainForm->GlobalVar->StartLotNo
                                                     : AnsiString(" ");
    };
    l.TapeStationActivated = [](int station) {
        const TGlobalVariable* g = frmMainForm ? frmMainForm->GlobalVar.get() : nullptr;
        // Only stations 1 and 2 can answer true: station 1 reads ActivatedTS1, station 2 reads
        // ActivatedTS2, and station 3 gives false.
        return g && (station == 1 ? g->ActivatedTS1 : station == 2 && g->ActivatedTS2);
    };
    // Builds one reader for each label array. The member pointer selects the array and the
    // returned lambda selects the station, so station 4 reads element 3 of the chosen array. An
    // unknown station or a missing label gives an empty text.
    const auto label = [](TfrmMainForm::Station TfrmMainForm::*labels) {
        return [labels](int station) {
            if (!frmMainForm || station < 1 || station > 6) return AnsiString();
            auto* control = (frmMainForm->*labels)[size_t(station - 1)];
            return control ? control->Caption() : AnsiString();
        };
    };
    l.TapeGroup = label(&TfrmMainForm::lblTapeGroup);
    l.TapeBauNo = label(&TfrmMainForm::lblTapeBauNo);
    l.TapeQtyTaped = label(&TfrmMainForm::lblTapeQtyTaped);
    l.TapeStationTotal = [](int station) -> uint32_t {
        // Twelve stations are accepted here, against six for the label readers above; a missing
        // one counts as 0.
        if (!frmTester || station < 1 || station > 12) return 0;
        CTapeStation* s = frmTester->TapeStations[size_t(station - 1)];
        return s ? s->GetTotal() : 0;
    };
    l.SendToTester1 = [](const std::vector<AnsiString>& pieces) {
        // False can mean that there is no tester 1 as well as that SendPieces itself answered
        // false.
        return frmTester && frmTester->Tester1 && frmTester->Tester1->SendPieces(pieces);
    };
    l.StartDetapeAbortReport = [](int detaper) {
        tManageXmtTestResultWtPLC* h = frmTester ? frmTester->HandOverThread : nullptr;
        // Without the hand-over object no report is started, and false tells the caller so.
        if (!h) return false;
        return detaper == 1   ? h->StartDetape1AbortReport()
               : detaper == 2 ? h->StartDetape2AbortReport()
                              : h->StartDetape3AbortReport();
    };
    l.UserAccessLevel = [] {
        const TGlobalVariable* g = frmMainForm ? frmMainForm->GlobalVar.get() : nullptr;
        return g && g->PasswordOk ? int(g->AccessLevel) : -1;
    };
    l.SetStatusText = [](const AnsiString& text) {
        if (frmMainForm) frmMainForm->SetCommandStatus(text);
    };
    // The detape files age out with the host file link's own temporary copies.
    l.PurgeDaysText = [] {
        return frmOrvonet && frmOrvonet->editAutoPurge ? frmOrvonet->editAutoPurge->Text()
                                                       : AnsiString();
    };
    // Comes after the links are filled, so that whatever it asks of them finds them bound.
    detape.Restore();
    if (frmReprintBinSlipLabel)
        frmReprintBinSlipLabel->BinSlip = []() -> CBinSlip* {
            return frmMainForm ? frmMainForm->BinSlipFeature.get() : nullptr;
        };
    if (frmErrorMsg)
        frmErrorMsg->Links.BinSlipDailyLog = [](const AnsiString& line) {
            CBinSlip* slip = frmMainForm ? frmMainForm->BinSlipFeature.get() : nullptr;
            if (!slip) return;
            try {
                // The folder is made before the append, because the first line of a new folder
                // would otherwise have nowhere to go. A failure in either step drops the line.
                ForceDirectories(slip->LogFolder);
                CBase().AppendDailyLog(slip->LogFolder, line);
            } catch (const std::exception&) {
                // a log line that cannot be written never stops the machine's stop request
            }
        };
    if (frmBinSlipBinMapping) {
        frmBinSlipBinMapping->BinSlip = []() -> CBinSlip* {
            return frmMainForm ? frmMainForm->BinSlipFeature.get() : nullptr;
        };
        frmBinSlipBinMapping->ShowVisionRejectBinNames = [] {
            if (TfrmVarianceCount) TfrmVarianceCount->ShowVisionRejectBinNames();
        };
        // The tester form's bin model goes to the bin slip as the window is set up.
        CBinSlip* slip = frmBinSlipBinMapping->BinSlip();
        // The slip was fetched through the BinSlip hook set just above, so that assignment has to
        // stay first. The sorters remain the tester form's; the slip gets only pointers to them.
        if (slip && frmTester)
            slip->SetSorters({frmTester->BinSorter, frmTester->OtherRejectBinSorter,
                              frmTester->HighYieldBinSorter, frmTester->VisionRejectBinSorter});
        // Called directly, with the form as its own sender, and kept last so that the setup runs
        // with the hooks and the sorters in place.
        frmBinSlipBinMapping->FormCreate(frmBinSlipBinMapping);
    }
    main.MenuLinks.BinSlipActivated = [] { return frmMainForm && frmMainForm->BinSlipActive(); };
    // A log in or out changes who may start the high-yield pre-run.
    main.MenuLinks.RefreshHighYieldGroup = [] {
        if (frmDisplayBinsQty) frmDisplayBinsQty->UpdateHYBPreRunAccess();
    };
    main.MenuLinks.DetapeActivated = [] {
        return frmDetape && frmDetape->objDetape[0]->DetapeActivated;
    };
}

}  // namespace

void BindTapeProgramLinks()
{
    if (frmQAResultForm && frmMainForm) {
        TQAResultLinks& l = frmQAResultForm->Links;
        l.Plc = frmMainForm->PCPLC.get();
        l.Tape = frmMainForm->PLCTape.get();
        l.Settings = frmMainForm->GlobalVar.get();
        l.SetTapedQtyLabel = [](int station, const AnsiString& text) {
            // Stations 1 to 6 map to elements 0 to 5; other numbers and missing labels are
            // ignored.
            if (frmMainForm && station >= 1 && station <= 6)
                if (auto* label = frmMainForm->lblTapeQtyTaped[size_t(station - 1)])
                    label->setCaption(text);
        };
        l.AutoRun = [](vcl::TObject* sender) {
            if (frmMainForm) frmMainForm->btnAutoRunClick(sender);
        };
        l.LifespanLimitReached = [] {
            const TGlobalVariable* g = frmMainForm ? frmMainForm->GlobalVar.get() : nullptr;
            // The limits are examined only when the advanced lifespan counter is switched on,
            // since && stops at the first false.
            return g && g->ActivateAdvancedLifespanCounter && AnyLifespanLimitReached();
        };
    }
    if (frmMainForm) {
        // The links are assigned before BindBinScans, so that the scans are bound with them
        // already in place.
        frmMainForm->BinScanLinks = ProgramBinScanLinks();
        frmMainForm->BindBinScans();
        CBinBarcode* barcode = frmSystemSetupForm ? frmSystemSetupForm->BinBarcode.get() : nullptr;
        // An existing PendingBinList hook is kept, so calling this again does not replace it.
        // Without a bin-barcode object the hook is not set.
        if (TfrmPrintBin && barcode && !TfrmPrintBin->PendingBinList)
            TfrmPrintBin->PendingBinList = [] {
                // Returns a copy of the pending list as it stands at the call; later scans do not
                // alter it. The result is empty if the setup form or its barcode object is gone.
                std::vector<AnsiString> lines;
                const CBinBarcode* b =
                    frmSystemSetupForm ? frmSystemSetupForm->BinBarcode.get() : nullptr;
                if (b)
                    for (int i = 0; i < b->PendingBinList.Count(); ++i)
                        lines.push_back(b->PendingBinList.Strings(i));
                return lines;
            };
        if (TfrmPrintBin) {
            // Looked up at each showing: the module setup switches both while the program runs.
            TfrmPrintBin->BinSlipActive = [] {
                // Each link of the chain is checked before the next is used, so a missing main
                // window or bin slip object reads as inactive.
                return StationMain() && StationMain()->BinSlipFeature &&
                       StationMain()->BinSlipFeature->ActivateBinSlip;
            };
            TfrmPrintBin->DebugMode = [] {
                return StationMain() && StationMain()->Base && StationMain()->Base->DebugMode_OnOff;
            };
        }
        // Opening the port comes after BindBinScans, so no scan can arrive before its handlers are
        // set.
        if (barcode) OpenHandheldScanner(*frmMainForm, *barcode);
    }
    if (frmDetape && frmMainForm) BindDetape(*frmDetape, *frmMainForm);
}

void BindScannerLoadLotStart(TfrmStartLot& form)
{
    // The lambda refers to the form that stores it, so it must not be copied to something that
    // outlives the form. Any answer other than mrOk gives false.
    form.ScannerLoadLotStart = [&form] { return form.ShowReelSetup(true) == vcl::mrOk; };
}

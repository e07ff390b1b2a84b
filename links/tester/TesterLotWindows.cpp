// The lot windows the tester form opens or feeds: the bin re-assignment windows of the QM host's
// single-bin map, the QM lot dialog's end-lot reel abort and the flexible bin viewer. What they
// reach of the form, its links and the main window is handed to them each time one opens, so a
// window never keeps a pointer into a model that is gone.
#include "links/tester/TesterLotWindows.h"

#include "core/GlobalVariable.h"
#include "links/tester/HandOver.h"
#include "links/tester/Tester.h"
#include "hostlink/DualLotSelection.h"
#include "model/FlexiBinForm.h"
#include "model/LotCombine.h"
#include "hostlink/LotManager.h"
#include "model/QuelmMaster.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "station/Station.h"

TReassignBinLinks TfrmTester::ReassignBinLinks()
{
    TReassignBinLinks l;
    l.Sorter = BinSorter;
    l.FlexiBin = FlexiBin;
    l.PLCLink = QMBindings.PLCLink ? QMBindings.PLCLink
                                   : (StationMain() ? StationMain()->PCPLC.get() : nullptr);
    l.MachineType = [this] { return QMMachineType(); };
    l.AckRemoteControl = [this](const AnsiString& cmd, const AnsiString& data) {
        return Tester2->AckRemoteControlCmd(cmd, data);
    };
    l.AddLogLine = [this](const AnsiString& source, const AnsiString& text) {
        AddLogLine(source, text);
    };
    l.InsertLogLine = [this](const AnsiString& line) { InsertLogLine(line); };
    l.StartFullBinMapTransfer = [this] {
        return HandOverThread && HandOverThread->StartFullBinMapTransfer();
    };
    // The main window's Stop and the bin barcode list's manual-scan flag are left to their
    // owners; meanwhile the window raises the PLC link's stop request itself.
    return l;
}

void TfrmTester::BindReassignmentWindows()
{
    QMBindings.OpenReassignment = [this](int drawer, const AnsiString& data,
                                         const AnsiString& tester) {
        TReassignBinDialog* window =
            drawer == 0 ? static_cast<TReassignBinDialog*>(frmReassignBin) : frmReassignBinR61AB;
        if (!window) return;
        window->Links = ReassignBinLinks();
        window->RemoteData = data;
        window->RequestingTester = tester;
        window->Show();
    };
}

void BindLotWindows(TfrmTester& tester)
{
    if (frmFlexiBin) {
        frmFlexiBin->Sorter = [&tester] { return tester.BinSorter; };
        frmFlexiBin->FlexiBin = [&tester] { return tester.FlexiBin; };
    }
    if (frmLotCombine) BindLotCombine(*frmLotCombine, tester);
}

void BindLotCombine(TfrmLotCombine& dialog, TfrmTester& tester)
{
    TLotCombineLinks& l = dialog.Links;
    // The module setup's capability choice has no form yet: unbound, Combine Lot stays hidden,
    // as it is before a capability is chosen. Detape station 1 and the end-lot module's combine
    // path are bound by their owners.
    if (StationMain()) {
        l.UserSettings = StationMain()->PLCUserSettings.get();
        l.PLCLink = StationMain()->PCPLC.get();
        l.MachineType = [] { return StationMain() ? StationMain()->MachineType.load() : 0; };
        l.TapeStationActivated = [](int n) {
            const TGlobalVariable* g = StationMain() ? StationMain()->GlobalVar.get() : nullptr;
            if (!g || n < 1 || n > 6) return false;
            const bool on[] = {g->ActivatedTS1, g->ActivatedTS2, g->ActivatedTS3,
                               g->ActivatedTS4, g->ActivatedTS5, g->ActivatedTS6};
            return on[n - 1];
        };
    }
    l.PartialOrFullReelAbortFeature = [&tester] {
        return tester.QuelmMaster && tester.QuelmMaster->PartialOrFullReelAbortFeature;
    };
    l.DualLotActive = [&tester] {
        return tester.LotManager && tester.LotManager->IsDualLotActive();
    };
    l.ChosenSide = [] { return frmDualLotSelection ? frmDualLotSelection->SelectedSide : ""; };
    l.MarkEndLotTapeDatalogRunning = [&tester] { tester.EndLotConfirmed = true; };
    l.StartEndLotTapeReelDatalog = [&tester](int side) {
        return tester.HandOverThread && tester.HandOverThread->StartEndLotTapeDatalog(side);
    };
    l.TapeReelAcknowledged = [&tester](int n) {
        return n >= 1 && n <= 6 && tester.TapeReportAcknowledged[n - 1].load();
    };
    l.DetapeAcknowledged = [&tester](int n) {
        return n >= 1 && n <= 2 && tester.DetapeTapeReportAcknowledged[n - 1].load();
    };
}

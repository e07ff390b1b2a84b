// The bin re-assignment windows in the variant program. The QM host's single-bin map opens them
// (TQMTCPIP::ProcessRemoteSingleBinMap), the operator's close answers the host over the same link.
//
// The emptied bin's container scan that closes a window is the main window's
// (app/HandheldScanBinding.cpp).
#include "app/ReassignBinding.h"

#include "app/MachineLogBinding.h"
#include "app/MainForm.h"
#include "app/QmHostBinding.h"
#include "app/SystemSetupBinding.h"
#include "dblink/BinBarcode.h"
#include "links/tester/MC300B.h"
#include "links/tester/HandOver.h"
#include "links/tester/SingleBinMap.h"
#include "links/tester/Tester.h"
#include "model/FlexiBin.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "qmhost/QMTCPIP.h"
#include "ui/setup/SystemSetupForm.h"

namespace {

TReassignBinDialog* Window(int drawer)
{
    if (drawer == 0) return frmReassignBin;
    if (drawer == 1) return frmReassignBinR61AB;
    return nullptr;
}

// The host marks the program bin with the link's marker (";PB") where the tester links' map
// text has ",PB".
AnsiString TesterRecords(const AnsiString& records, const AnsiString& marker)
{
    AnsiString text = records;
    for (size_t at = marker.empty() ? AnsiString::npos : text.find(marker); at != AnsiString::npos;
         at = text.find(marker, at + 1))
        text.replace(at, marker.size(), ",PB");
    return text;
}

// The host's maps applied to the tester window's flexible bins and sorter.
TSingleBinMap TesterBinMap()
{
    TSingleBinMap map;
    map.FlexiBin = frmTester->FlexiBin;
    map.BinSorter = frmTester->BinSorter;
    map.SorterBinCount = int(frmTester->BinCount);
    map.DiagnosticsMode = frmTester->DiagnosticsMode;
    map.LogLine = [](const AnsiString& source, const AnsiString& text) {
        if (frmTester) frmTester->AddLogLine(source, text);
    };
    map.TopLine = [](const AnsiString& line) {
        if (frmTester) frmTester->InsertTrimmedLogLine(line);
    };
    map.StartFullBinMapTransfer = [] {
        return frmTester && frmTester->ResultThread &&
               frmTester->ResultThread->StartFullBinMapTransfer();
    };
    return map;
}

}  // namespace

TReassignBinLinks VariantReassignBinLinks()
{
    TReassignBinLinks l;
    l.PLCLink = frmMainForm ? frmMainForm->PCPLC.get() : nullptr;
    l.MachineType = ProgramMachineType;
    // A window shown while the machine runs stops it as the run panel's Stop does.
    l.StopMachine = [] {
        if (frmMainForm) frmMainForm->btnStopRunClick(frmMainForm);
    };
    // A plain reply is one frame of the text alone, as the link's own reply to a map that needs
    // no window: a command word "" joined with ";" would put a stray ";" before the host's
    // request.
    l.SendQmCommand = [](const AnsiString& cmd, const AnsiString& text) {
        TQMTCPIP* link = QmHostLink();
        return link && link->SendBinMapReply(cmd, text);
    };
    // A re-assigned bin waits for its manual scan in the system setup's bin barcode.
    l.SetManualScanBin = [](unsigned bin, bool on) {
        if (CBinBarcode* b = SystemSetupBinBarcode()) b->SetManualScanBin(bin, on);
    };
    if (!frmTester) return l;
    l.Sorter = frmTester->BinSorter;
    l.FlexiBin = frmTester->FlexiBin;
    l.AckRemoteControl = [](const AnsiString& cmd, const AnsiString& data) {
        return frmTester && frmTester->Tester2 &&
               frmTester->Tester2->AckRemoteControlCmd(cmd, data);
    };
    l.AddLogLine = [](const AnsiString& source, const AnsiString& text) {
        if (frmTester) frmTester->AddLogLine(source, text);
    };
    l.InsertLogLine = [](const AnsiString& line) {
        if (frmTester) frmTester->InsertTrimmedLogLine(line);
    };
    l.StartFullBinMapTransfer = [] {
        return frmTester && frmTester->ResultThread &&
               frmTester->ResultThread->StartFullBinMapTransfer();
    };
    return l;
}

void BindReassignWindows(TQMLinks& l)
{
    // Which windows a single-bin map needs: one sorter, or drawers A and B on types 1 and 2.
    l.MachineType = ProgramMachineType;
    // The map applied to the tester window's bins; a location bin still in use fills its
    // drawer's window, which the link then shows.
    l.ProcessRMS = [](QMBinMapOp op, const AnsiString& records, const AnsiString& marker, bool& a,
                      bool& b) -> int {
        if (!frmTester) return 11;
        TSingleBinMap map = TesterBinMap();
        const AnsiString text = TesterRecords(records, marker);
        const bool smart = op == QMBinMapOp::SingleSmartBin || op == QMBinMapOp::DrawerABSmartBin;
        if (op == QMBinMapOp::Single || op == QMBinMapOp::SingleSmartBin) {
            b = false;
            return map.SingleMap(text, a, smart);
        }
        return map.SingleMapDualDrawer(text, a, b, smart);
    };
    // The full map is taken whole or refused whole; the link clears a refused map's bins.
    l.ProcessRMF = [](QMBinMapOp op, const AnsiString& records, const AnsiString& marker) -> int {
        if (!frmTester) return 11;
        const bool smart = op == QMBinMapOp::SingleSmartBin || op == QMBinMapOp::DrawerABSmartBin;
        const bool drawers = op == QMBinMapOp::DrawerAB || op == QMBinMapOp::DrawerABSmartBin;
        return TesterBinMap().FullMap(TesterRecords(records, marker), drawers, smart);
    };
    l.ClearLocationMap = [] {
        if (frmTester && frmTester->FlexiBin) frmTester->FlexiBin->ClearLocationMap();
    };
    l.ReassignDialogVisible = [](int drawer) {
        const TReassignBinDialog* w = Window(drawer);
        return w && w->Visible();
    };
    l.ShowReassignDialog = [](int drawer, const AnsiString& request, const AnsiString& requester) {
        TReassignBinDialog* w = Window(drawer);
        if (!w) return;
        w->Links = VariantReassignBinLinks();
        w->RemoteData = request;
        w->RequestingTester = requester;
        w->DiagnosticsMode = frmTester && frmTester->DiagnosticsMode;
        w->Show();
    };
}

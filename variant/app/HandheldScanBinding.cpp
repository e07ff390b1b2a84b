// The main window's handheld scans bound to the program's windows, each looked up at the call.
//
// The bin barcode is the system setup window's (app/SystemSetupTcpBinding.cpp binds it).
#include "app/HandheldScanBinding.h"

#include "app/FormShells.h"
#include "app/HostLinkBinding.h"
#include "app/MainForm.h"
#include "app/MainFormBinding.h"
#include "core/GlobalVariable.h"
#include "hostlink/HostFileLink.h"
#include "links/tester/Tester.h"
#include "machinelog/TrolleyExchangeForm.h"
#include "model/QuelmMaster.h"
#include "model/ReassignBin.h"
#include "plc/PLCHYBDB.h"
#include "qmhost/QMTCPIP.h"
#include "reports/VarianceCount.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/main/PrintBin.h"

void BindHandheldScans(THandheldScanLinks& l)
{
    l.PLCLink = []() -> TPCPLC* { return frmMainForm ? frmMainForm->PCPLC.get() : nullptr; };
    l.Messages = []() -> const CStringTable* {
        return frmMainForm ? frmMainForm->StringTable.get() : nullptr;
    };
    l.HighYieldBlock = []() -> CPLCHYBDB* {
        return frmMainForm ? frmMainForm->PLCHYBDB.get() : nullptr;
    };
    l.MachineType = MainWindowMachineType;
    l.ChipType = [] {
        TGlobalVariable* g = ProgramSettings();
        return g ? g->ChipType : AnsiString();
    };
    // The lot as the main window shows it: each lot start sets it, the last use at the start.
    l.MainLotNumber = [] {
        return frmMainForm && frmMainForm->txtLotNo ? frmMainForm->txtLotNo->Caption()
                                                    : AnsiString();
    };
    // The labels' header and the lot of sides A and C (1) or B and D (2): the host file link's.
    l.MachineID = [] {
        const COrvoNet* side = HostSide(1);
        return side ? side->MachineID : AnsiString();
    };
    l.HostLotID = [](int n) {
        const COrvoNet* side = HostSide(n);
        return side ? side->LotID : AnsiString();
    };
    l.BinSorter = []() -> CBinSorter* { return frmTester ? frmTester->BinSorter : nullptr; };
    l.OtherRejectBinSorter = []() -> COtherRejectBinSorter* {
        return frmTester ? frmTester->OtherRejectBinSorter : nullptr;
    };
    l.FlexiBin = []() -> CFlexiBin* { return frmTester ? frmTester->FlexiBin : nullptr; };
    l.NoOfBinPerTwinRVSorter = [] {
        return TfrmVarianceCount && TfrmVarianceCount->VarianceCount
                   ? TfrmVarianceCount->VarianceCount->NoOfBinPerTwinRVSorter
                   : 64;
    };
    l.QmHostActivated = [] {
        return frmTester && frmTester->QMLink && frmTester->QMLink->Activate;
    };
    l.DunmirFormat = [] {
        return frmTester && frmTester->QuelmMaster && frmTester->QuelmMaster->ActivateDunmirFormat;
    };
    l.IssueDadudoCommand = [](const AnsiString& source) {
        if (frmTester) frmTester->IssueDadudoCommand(source);
    };
    l.IssueTcpDadudoCommand = [](const AnsiString& source) {
        if (frmTester) frmTester->IssueTcpDadudoCommand(source);
    };
    l.IssueTcpDunmirCommand = [](const AnsiString& source) {
        if (frmTester) frmTester->IssueTcpDunmirCommand(source);
    };
    // The emptied bin's scan is what the waiting window asks the operator for.
    l.CloseReassignment = [](int drawer, int bin) { CloseReassignmentOfDrawer(drawer, bin); };
    l.RetestRejectBinByScan = [](const AnsiString& code, const AnsiString& side) {
        if (TfrmVarianceCount) TfrmVarianceCount->RetestRejectBinByScan(code, side);
    };
    l.TrolleyBarcodeReceived = [](const AnsiString& code) {
        if (frmTrolleyExchange) frmTrolleyExchange->TrolleyBarcodeReceived(code);
    };
    // The bin display's last-scan group and its page "Previous BinSorter".
    l.SetCondition = [](const AnsiString& text) {
        if (frmDisplayBinsQty) frmDisplayBinsQty->lblCondition->setCaption(text);
    };
    l.ShowLastScan = [](const TLastScan& s) {
        if (!frmDisplayBinsQty) return;
        frmDisplayBinsQty->lblTime->setCaption(s.Time);
        frmDisplayBinsQty->lblBinNo->setCaption(s.BinNo);
        frmDisplayBinsQty->lblGroup->setCaption(s.Group);
        frmDisplayBinsQty->lblQty->setCaption(s.Qty);
    };
    l.PrevLotMemo = []() -> vcl::TMemo* {
        return frmDisplayBinsQty ? frmDisplayBinsQty->MemoPrevBinInfo : nullptr;
    };
    l.PendingMemo = []() -> vcl::TMemo* {
        return TfrmPrintBin ? TfrmPrintBin->MemoBinInfo : nullptr;
    };
    l.ClosePrintBinDialog = [] {
        if (TfrmPrintBin) TfrmPrintBin->Close();
    };
}

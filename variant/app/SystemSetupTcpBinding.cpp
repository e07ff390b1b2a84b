// The system setup's TCP, QM and handheld pages bound to the tester form's links and the main
// window's handheld scanner; and the windows that reach the form's bin barcode and handheld
// status, each looked up at the call.
#include "app/MainForm.h"
#include "app/SystemSetupBinding.h"
#include "dblink/BinBarcode.h"
#include "links/scan/CommHandheldScanner.h"
#include "links/tester/Tester.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/main/PrintBin.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/SystemSetupForm.h"

#include <vector>

namespace {

std::vector<AnsiString> Lines(const TStringList& list)
{
    std::vector<AnsiString> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
    return lines;
}

bool BinScannerActivated()
{
    const CBinBarcode* b = SystemSetupBinBarcode();
    return b && b->ActivateScanner;
}

bool TrolleyExchangeActivated()
{
    const CBinBarcode* b = SystemSetupBinBarcode();
    return b && b->ActivateTrolleyExchange;
}

void BindBarcodeReaders()
{
    if (frmMainForm) frmMainForm->BinScans.Links.BinBarcode = SystemSetupBinBarcode;
    if (TfrmPrintBin)
        TfrmPrintBin->PendingBinList = [] {
            const CBinBarcode* b = SystemSetupBinBarcode();
            return b ? Lines(b->GetPendingBinList()) : std::vector<AnsiString>();
        };
    if (frmDisplayBinsQty) {
        TDisplayBinsQtyLinks& d = frmDisplayBinsQty->Links;
        d.BinScannerStatusText = [] {
            return frmSystemSetupForm ? frmSystemSetupForm->lblStatus->Caption() : AnsiString();
        };
        d.BinScannerActivated = BinScannerActivated;
        d.TrolleyExchange = TrolleyExchangeActivated;
        // The previous lot's bins still to be scanned, which the trolley exchange moved there.
        d.PrevLotBinList = [] {
            const CBinBarcode* b = SystemSetupBinBarcode();
            return b ? Lines(b->GetTrolleyScanList()) : std::vector<AnsiString>();
        };
        d.SetManualScanBin = [](unsigned bin, bool on) {
            if (CBinBarcode* b = SystemSetupBinBarcode()) b->SetManualScanBin(bin, on);
        };
    }
    if (frmModuleSetupForm) {
        TModuleSetupFormLinks& m = frmModuleSetupForm->Links;
        m.BinScannerActivated = BinScannerActivated;
        m.TrolleyExchange = TrolleyExchangeActivated;
        m.SetTrolleyExchange = [](bool on) {
            if (CBinBarcode* b = SystemSetupBinBarcode()) b->SetActivateTrolleyExchange(on);
        };
    }
}

}  // namespace

void BindSystemSetupTcp(TSystemSetupFormLinks& l)
{
    if (frmTester) {
        l.TcpTesters = {frmTester->TcpTester1, frmTester->TcpTester2, frmTester->TcpTester3,
                        frmTester->TcpTester4, frmTester->TcpTester5, frmTester->TcpTester6};
        l.TcpServer = frmTester->TcpServer;
        l.QMLink = frmTester->QMLink;
        l.QMCombineDatalogLink = frmTester->QMCombineDatalogLink;
    }
    l.OpenHandheldPort = [](unsigned port, const AnsiString& settings) {
        return frmMainForm && frmMainForm->HandheldScanner &&
               frmMainForm->HandheldScanner->OpenConnection(port, settings,
                                                            CommDeviceRS232::fcKeep);
    };
    BindBarcodeReaders();
    // The form is made before the main window's scanner can be reached: its port opens now,
    // once, as the form's making would.
    if (BinScannerActivated()) frmSystemSetupForm->OpenHandheldScanner();
}

// The system setup window's "Handheld Scanner" page: the handheld bin scanner's port and the two
// bin-label printers (registry "BinBarcode", read and written by the form itself) and five of the
// bin-barcode object's switches, which act at once. The port is opened once, at start-up; new
// port settings and printer names act at the next start.
#include "dblink/BinBarcode.h"
#include "links/scan/CommHandheldScanner.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"
#include "ui/setup/HandheldRows.h"
#include "ui/setup/HandheldSettings.h"
#include "ui/setup/SystemSetupForm.h"
#include "ui/setup/SystemSetupPages.h"

#include <exception>
#include <string>

namespace {

using F = TfrmSystemSetupForm;

// After the TCP server page, before the CFT page.
constexpr int kHandheld = 6000;

constexpr const char* kText =
    "%s, %s, %s, System Setup (Handheld Scanner): \"%s \", Before: \"%s\", After: \"%s\"";
constexpr const char* kSwitch =
    "%s, %s, %s, System Setup (Handheld Scanner): \"%s \", Before: \"%d\", After: \"%d\"";
// Literal as the audit trail has always read it: blanks before the commas, none after "After:".
constexpr const char* kRunningScan =
    "%s ,%s ,%s, System Setup (Handheld Scanner): \"%s\", Before: \"%d\", After:\"%d\"";

}  // namespace

void TfrmSystemSetupForm::AddHandheldRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    const char* page = "ctlHandheldScanner";
    handheld::AddRows(rows, "Barcode Printer Name (B) :");
    rows.push_back(VCL_ROW(cbEnableBinScanWhenMCRunning)
                       .In(page)
                       .Caption("Enable Bin scanning when machine running")
                       .Bounds(224, 194, 300, 22));
}

void TfrmSystemSetupForm::CreateHandheldScannerSettings() { handheld::CreateSettings(HandheldKey); }

bool TfrmSystemSetupForm::LoadHandheldScannerSettings()
{
    return handheld::Load(HandheldKey, HandheldControls(), HandheldPortShown, HandheldParityShown);
}

bool TfrmSystemSetupForm::SaveHandheldScannerSettings()
{
    return handheld::Save(HandheldKey, HandheldControls());
}

bool TfrmSystemSetupForm::ConnectHandheldScanner()
{
    const unsigned port = unsigned(cmbComPort->ItemIndex() + 1);
    const AnsiString settings =
        handheld::PortSettingsText(HandheldControls(), ParityLetter(cmbParity->ItemIndex()));
    bool open = false;
    if (StationMain() && StationMain()->HandheldScannerLink()) {
        try {
            open = StationMain()->HandheldScannerLink()->OpenConnection(port, settings,
                                                                        CommDeviceRS232::fcKeep);
        } catch (const std::exception&) {
            // A settings text the port cannot take is a port that does not open.
            open = false;
        }
    }
    lblStatus->setCaption(open ? "Status:Connected" : "Status:Not Connected");
    if (!open)
        vcl::Dialogs::MessageDlg("Cannot connect to Bin Handheld Scanner !", vcl::mtError,
                                 vcl::TMsgDlgButtons{vcl::mbOK}, 0);
    return open;
}

void TfrmSystemSetupForm::CreateHandheld()
{
    HandheldKey = "Software\\Velmarke\\Kavron\\BinBarcode";
    CreateHandheldScannerSettings();
    LoadHandheldScannerSettings();
    BinBarcode = std::make_unique<CBinBarcode>(txtPrinterName->Text(), txtPrinterName2->Text());
    chkHandheld->setChecked(BinBarcode->ActivateScanner);
    chkAccumulatedQty->setChecked(BinBarcode->PrintAccumulatedQty);
    chkLastScanInfoVisible->setChecked(BinBarcode->LastScannedInfoVisible);
    chkPrintHeaderWithQty->setChecked(BinBarcode->PrintHeaderWithQty);
    cbEnableBinScanWhenMCRunning->setChecked(BinBarcode->EnableBinScanWhenMCRunning);
    // The main window's scanner component is made when its bin scans are bound, after every form
    // exists; the program opens the port then, through ConnectHandheldScanner.
    if (BinBarcode->ActivateScanner && StationMain() && StationMain()->HandheldScannerLink())
        ConnectHandheldScanner();
}

void TfrmSystemSetupForm::FillHandheld()
{
    LoadHandheldScannerSettings();
    BinBarcode->LoadSettings();
    chkHandheld->setChecked(BinBarcode->ActivateScanner);
    chkAccumulatedQty->setChecked(BinBarcode->PrintAccumulatedQty);
    chkLastScanInfoVisible->setChecked(BinBarcode->LastScannedInfoVisible);
    chkPrintHeaderWithQty->setChecked(BinBarcode->PrintHeaderWithQty);
    cbEnableBinScanWhenMCRunning->setChecked(BinBarcode->EnableBinScanWhenMCRunning);
    const bool twin = StationMain() && StationMain()->MachineType == 1;
    lblPrinterName2->setVisible(twin);
    txtPrinterName2->setVisible(twin);
}

void TfrmSystemSetupForm::AddHandheldItems(std::vector<setupaudit::Item>& items) const
{
    using namespace setupaudit;
    // The key is complete from the first start on; a value missing since counts as none.
    const handheld::Stored stored = handheld::Read(HandheldKey);
    const int port = stored.port, parity = stored.parity;
    const AnsiString texts[5] = {stored.baud, stored.dataBits, stored.stopBits, stored.printer,
                                 stored.printer2};
    Item p = setupaudit::Text(kHandheld, kText, lblComPort->Caption(), HandheldPortShown,
                              cmbComPort->Text());
    p.compare = Compare::Value;
    p.beforeValue = port;
    p.afterValue = cmbComPort->ItemIndex() < 0 ? port : cmbComPort->ItemIndex();
    items.push_back(p);
    Item q = setupaudit::Text(kHandheld, kText, lblParity->Caption(), HandheldParityShown,
                              cmbParity->Text());
    q.compare = Compare::Value;
    q.beforeValue = parity;
    q.afterValue = cmbParity->ItemIndex() < 0 ? parity : cmbParity->ItemIndex();
    items.push_back(q);
    const std::pair<vcl::TLabel*, AnsiString> now[] = {
        {lblBaudRate, cmbBaudRate->Text()},         {lblDataBits, cmbDataBits->Text()},
        {lblStopBits, cmbStopBits->Text()},         {lblPrinterName, txtPrinterName->Text()},
        {lblPrinterName2, txtPrinterName2->Text()},
    };
    for (int k = 0; k < 5; ++k)
        items.push_back(
            setupaudit::Text(kHandheld, kText, now[k].first->Caption(), texts[k], now[k].second));
    const CBinBarcode& b = *BinBarcode;
    const std::pair<vcl::TCheckBox*, bool> switches[] = {
        {chkHandheld, b.ActivateScanner},
        {chkAccumulatedQty, b.PrintAccumulatedQty},
        {chkLastScanInfoVisible, b.LastScannedInfoVisible},
        {chkPrintHeaderWithQty, b.PrintHeaderWithQty},
    };
    for (const auto& [box, stored] : switches)
        items.push_back(Switch(kHandheld, kSwitch, box->Caption(), stored, box->Checked()));
    items.push_back(Switch(kHandheld, kRunningScan, cbEnableBinScanWhenMCRunning->Caption(),
                           b.EnableBinScanWhenMCRunning, cbEnableBinScanWhenMCRunning->Checked()));
}

void TfrmSystemSetupForm::StoreHandheld()
{
    CBinBarcode& b = *BinBarcode;
    b.SetActivateScanner(chkHandheld->Checked());
    b.SetPrintAccumulatedQty(chkAccumulatedQty->Checked());
    b.SetLastScannedInfoVisible(chkLastScanInfoVisible->Checked());
    b.SetPrintHeaderWithQty(chkPrintHeaderWithQty->Checked());
    b.SetEnableBinScanWhenMCRunning(cbEnableBinScanWhenMCRunning->Checked());
    // Each shows its own box on failure; the switches are already in force either way.
    SaveHandheldScannerSettings();
    b.SaveSettings();
}

handheld::Controls TfrmSystemSetupForm::HandheldControls() const
{
    return {cmbComPort,  cmbBaudRate,    cmbDataBits,    cmbParity,
            cmbStopBits, txtPrinterName, txtPrinterName2};
}

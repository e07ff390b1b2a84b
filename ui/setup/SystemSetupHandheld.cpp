// The system setup window's "Handheld Scanner" page: the handheld bin scanner's port and the two
// bin-label printers (registry "BinBarcode", read and written by the form itself) and five of the
// bin-barcode object's switches, which act at once. The port is opened once, at start-up; new
// port settings and printer names act at the next start.
#include "dblink/BinBarcode.h"
#include "links/scan/CommHandheldScanner.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"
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

constexpr const char* kPageCaption = "PC - Handheld Scanner";

int ItemOf(int index, int count) { return index >= 0 && index < count ? index : -1; }

}  // namespace

void TfrmSystemSetupForm::AddHandheldRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    using namespace systemsetup;
    const char* page = "ctlHandheldScanner";
    rows.push_back(
        VCL_ROW(grpHandheld).In(page).Caption("Handheld Scanner").Bounds(8, 8, 200, 180));
    rows.push_back(
        VCL_ROW(lblComPort).In("grpHandheld").Caption("Com Port :").Bounds(8, 28, 70, 18));
    rows.push_back(VCL_ROW(cmbComPort)
                       .In("grpHandheld")
                       .Bounds(88, 24, 100, 24)
                       .Init(FillSerialBox(kPortBox, {"", 15})));
    rows.push_back(
        VCL_ROW(lblBaudRate).In("grpHandheld").Caption("Baud Rate :").Bounds(8, 58, 70, 18));
    rows.push_back(VCL_ROW(cmbBaudRate)
                       .In("grpHandheld")
                       .Bounds(88, 54, 100, 24)
                       .Init(FillSerialBox(kBaudBox)));
    rows.push_back(
        VCL_ROW(lblDataBits).In("grpHandheld").Caption("Data Bits :").Bounds(8, 88, 70, 18));
    rows.push_back(VCL_ROW(cmbDataBits)
                       .In("grpHandheld")
                       .Bounds(88, 84, 100, 24)
                       .Init(FillSerialBox(kDataBitsBox)));
    rows.push_back(VCL_ROW(lblParity).In("grpHandheld").Caption("Parity :").Bounds(8, 118, 70, 18));
    rows.push_back(VCL_ROW(cmbParity)
                       .In("grpHandheld")
                       .Bounds(88, 114, 100, 24)
                       .Init(FillSerialBox(kParityBox)));
    rows.push_back(
        VCL_ROW(lblStopBits).In("grpHandheld").Caption("Stop Bits :").Bounds(8, 148, 70, 18));
    rows.push_back(VCL_ROW(cmbStopBits)
                       .In("grpHandheld")
                       .Bounds(88, 144, 100, 24)
                       .Init(FillSerialBox(kStopBitsBox)));
    rows.push_back(VCL_ROW(chkHandheld).In(page).Caption("Activate").Bounds(12, 196, 120, 22));
    rows.push_back(
        VCL_ROW(lblStatus).In(page).Caption("Status:Not Connected").Bounds(12, 224, 190, 18));
    rows.push_back(
        VCL_ROW(lblPrinterName).In(page).Caption("Barcode Printer Name:").Bounds(224, 12, 240, 18));
    rows.push_back(VCL_ROW(txtPrinterName).In(page).Bounds(224, 32, 300, 24));
    rows.push_back(VCL_ROW(chkAccumulatedQty)
                       .In(page)
                       .Caption("Print accumulated qty at end lot")
                       .Bounds(224, 62, 300, 22));
    rows.push_back(VCL_ROW(chkLastScanInfoVisible)
                       .In(page)
                       .Caption("Last scan info visible")
                       .Bounds(224, 86, 300, 22));
    rows.push_back(VCL_ROW(chkPrintHeaderWithQty)
                       .In(page)
                       .Caption("Print header label with qty")
                       .Bounds(224, 110, 300, 22));
    rows.push_back(VCL_ROW(lblPrinterName2)
                       .In(page)
                       .Caption("Barcode Printer Name (B) :")
                       .Bounds(224, 144, 240, 18));
    rows.push_back(VCL_ROW(txtPrinterName2).In(page).Bounds(224, 164, 300, 24));
    rows.push_back(VCL_ROW(cbEnableBinScanWhenMCRunning)
                       .In(page)
                       .Caption("Enable Bin scanning when machine running")
                       .Bounds(224, 194, 300, 22));
}

void TfrmSystemSetupForm::CreateHandheldScannerSettings()
{
    // A key that the bin-barcode object made for its switches alone lacks the port values:
    // each missing value gets its default, so the page never starts with a read failure.
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(HandheldKey, true))
            throw ERegistryException("Failed to create key " + HandheldKey);
        auto integer = [&reg](const char* name, int value) {
            if (!reg.ValueExists(name)) reg.WriteInteger(name, value);
        };
        auto text = [&reg](const char* name, const char* value) {
            if (!reg.ValueExists(name)) reg.WriteString(name, value);
        };
        integer("ComPort", 0);
        text("BaudRate", "19200");
        integer("Parity", 0);
        text("DataBits", "8");
        text("StopBits", "1");
        text("PrinterName", "");
        text("PrinterName2", "");
        reg.CloseKey();
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox("Application's registry not properly set up !", kPageCaption,
                                 vcl::MB_OK);
    }
}

bool TfrmSystemSetupForm::LoadHandheldScannerSettings()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(HandheldKey, true))
            throw ERegistryException("Failed to open key " + HandheldKey);
        cmbComPort->setItemIndex(ItemOf(reg.ReadInteger("ComPort"), 15));
        HandheldPortShown = cmbComPort->Text();
        cmbParity->setItemIndex(ItemOf(reg.ReadInteger("Parity"), 5));
        HandheldParityShown = cmbParity->Text();
        cmbBaudRate->setText(reg.ReadString("BaudRate"));
        cmbDataBits->setText(reg.ReadString("DataBits"));
        cmbStopBits->setText(reg.ReadString("StopBits"));
        txtPrinterName->setText(reg.ReadString("PrinterName"));
        txtPrinterName2->setText(reg.ReadString("PrinterName2"));
        return true;
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox("Get data from registry fail !", kPageCaption, vcl::MB_OK);
        return false;
    }
}

bool TfrmSystemSetupForm::SaveHandheldScannerSettings()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(HandheldKey, true))
            throw ERegistryException("Failed to open key " + HandheldKey);
        // A box with no selection keeps the stored index: -1 would name no port.
        if (cmbComPort->ItemIndex() >= 0) reg.WriteInteger("ComPort", cmbComPort->ItemIndex());
        reg.WriteString("BaudRate", cmbBaudRate->Text());
        if (cmbParity->ItemIndex() >= 0) reg.WriteInteger("Parity", cmbParity->ItemIndex());
        reg.WriteString("DataBits", cmbDataBits->Text());
        reg.WriteString("StopBits", cmbStopBits->Text());
        reg.WriteString("PrinterName", txtPrinterName->Text());
        reg.WriteString("PrinterName2", txtPrinterName2->Text());
        return true;
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox("Save data to registry fail !", "PC-Handheld Scanner - Registry",
                                 vcl::MB_OK);
        return false;
    }
}

bool TfrmSystemSetupForm::ConnectHandheldScanner()
{
    const unsigned port = unsigned(cmbComPort->ItemIndex() + 1);
    const AnsiString settings = cmbBaudRate->Text() + "," + ParityLetter(cmbParity->ItemIndex()) +
                                "," + cmbDataBits->Text() + "," + cmbStopBits->Text();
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
    int port = -1, parity = -1;
    AnsiString texts[5];
    const char* const names[] = {"BaudRate", "DataBits", "StopBits", "PrinterName", "PrinterName2"};
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (reg.OpenKey(HandheldKey, true)) {
            if (reg.ValueExists("ComPort")) port = reg.ReadInteger("ComPort");
            if (reg.ValueExists("Parity")) parity = reg.ReadInteger("Parity");
            for (int k = 0; k < 5; ++k) texts[k] = reg.ReadString(names[k]);
        }
    } catch (const std::exception&) {
        // A value of another type reads as none.
    }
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

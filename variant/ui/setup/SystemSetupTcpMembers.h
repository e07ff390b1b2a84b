// The TCP tester clients, the TCP settings shared by the tester links with the QM-host server,
// the QM links and the handheld scanner (pages "PC-Tester (TCP Client)" to "PC-Tester (QM TCP
// Client)" and "Handheld Scanner"): part of TfrmSystemSetupForm's body
// (ui/setup/SystemSetupForm.h, variant build), included inside the class. No include guard on
// purpose.

// ---- PC-Tester (TCP Client), PC-Tester2 (TCP Client): links 1 to 6 (index 0 to 5) ----
std::array<vcl::TGroupBox*, 6> grpTCPTesterStationNo{};
std::array<std::array<vcl::TEdit*, 4>, 6> txtEditTesterIPAddress{};  // ...No#IPAddress1..4
std::array<vcl::TEdit*, 6> txtEditTesterIPPort{}, txtEditTesterPosition{}, txtEditTesterDeviceID{},
    txtEditTesterDeviceName{};
std::array<vcl::TCheckBox*, 6> cbActivateTCPResult{};  // cbActivateTCP#Result
std::array<vcl::TButton*, 6> btnTesterConnect{}, btnTesterDisconnect{};

// ---- PC-Tester (TCP Settings) ----
vcl::TLabel *lblRetry, *lblTCPMessageTimeout;
vcl::TEdit *txtEditNumRetry, *txtEditTCPMessageTimeout;
vcl::TRadioGroup* rgSETVARType;
vcl::TLabel *lblFTBinName, *lblSplitTestBinName, *lblClamperPositionVariableName,
    *lblUnitIDVariableName;
vcl::TEdit *txtEditFTBinName, *txtEditSplitTestBinName, *txtEditClamperPositionName,
    *txtEditUnitIDName;
vcl::TCheckBox *cbActivateUseFirstFailBinAsFinalBin, *cbActivateSendUnitIDToTester,
    *cbActivateSendClamperPositionToTester, *cbActivateTestDatalogLogOption;
vcl::TGroupBox* grpServerSetting;
vcl::TLabel *lblServerIPPort, *lblQMHostMessageTimeout;
vcl::TEdit *txtEditServerIPPort, *txtEditServerMessageTimeout;
vcl::TCheckBox* cbActivateTCPServer;
vcl::TRadioGroup* rgQMHostDATALogType;

// ---- PC-Tester (QM TCP Client) ----
vcl::TGroupBox *grpQMTCP, *grpQMCombineDatalogTCP;
std::array<vcl::TEdit*, 4> txtEditQMIPAddress{}, txtEditQMCombineDatalogIPAddress{};
vcl::TLabel *lblQMIPAddress, *lblQMIPPort, *lblQMTCPClientMessageTimeout,
    *lblQMCombineDatalogIPAddress, *lblQMCombineDatalogIPPort,
    *lblQMCombineDatalogTCPClientMessageTimeout, *lblQMTCPClientRetry;
vcl::TEdit *txtEditQMIPPort, *txtEditQMTCPClientMessageTimeout, *txtEditQMCombineDatalogIPPort,
    *txtEditQMCombineDatalogTCPClientMessageTimeout, *txtEditQMTCPClientNumRetry;
vcl::TCheckBox *cbActivateQMClientTCP, *cbActivateQMTcpIpLogOption,
    *cbActivateQMClientCombineDatalogTCP, *cbActivateQMCombineDatalogLogOption,
    *cbActivateMainTurnerStationIDAssignment;
vcl::TRadioGroup* rgQMTCPClientDatalogType;
vcl::TButton *btnQMConnect, *btnQMDisconnect, *btnQMCombineDatalogConnect,
    *btnQMCombineDatalogDisconnect;

// ---- Handheld Scanner ----
vcl::TGroupBox* grpHandheld;
vcl::TLabel *lblComPort, *lblBaudRate, *lblDataBits, *lblParity, *lblStopBits;
vcl::TComboBox *cmbComPort, *cmbBaudRate, *cmbDataBits, *cmbParity, *cmbStopBits;
vcl::TCheckBox* chkHandheld;
// "Status:Connected" while the handheld scanner's port is open; the bin display reads it.
vcl::TLabel* lblStatus;
vcl::TLabel *lblPrinterName, *lblPrinterName2;
vcl::TEdit *txtPrinterName, *txtPrinterName2;
vcl::TCheckBox *chkAccumulatedQty, *chkLastScanInfoVisible, *chkPrintHeaderWithQty,
    *chkDisplayBinCategoryInfoAtEndLotBinScan;
// HKEY_LOCAL_MACHINE's key of the handheld scanner and the bin-label printers.
AnsiString BinBarcodeKey;
// The bin barcode of the program (its switches, trolleys and scan lists): made with the
// form, the main window's scans, the bin display and the lot forms reach it here.
std::unique_ptr<CBinBarcode> BinBarcode;

// Their rows, before the form is built.
static void AddTcpRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
// Once built: the handheld page from its key and the bin barcode made from it.
void CreateTcpPages();
// From the links in force, at each activation: the tester links and their shared settings
// before the serial testers' boxes (whose interlocks follow them), the rest after every
// other page.
void FillTcpClients();
void FillTcpPages(TGlobalVariable& g);
// Their audit items; raises, naming the field, on a number that does not convert.
void AddTcpItems(std::vector<setupaudit::Item>& items, TGlobalVariable& g) const;
// OK: the TCP tester links, their shared settings, the server and the QM links (before the
// settings' savers), then the handheld scanner (after them).
void StoreTcpLinks(TGlobalVariable& g);
void StoreHandheld();
// The handheld page's port through the main window's scanner: "Status:Connected", or the
// error box and "Status:Not Connected". True when open.
bool OpenHandheldScanner();
bool LoadHandheldScannerSettings();
bool SaveHandheldScannerSettings();
// The before-texts of cmbComPort and cmbParity, by the loader.
AnsiString HandheldPortShown, HandheldParityShown;

// Connect / Disconnect of every link of these pages: the box on the screen decides.
void TcpLinkButtonClick(vcl::TObject* Sender);
// Leaving an address part or a port edit of a link.
void TcpAddressExit(vcl::TObject* Sender);
// Leaving a retry count or time-out edit (the tester links', the server's, the QM link's).
void LimitExit(vcl::TObject* Sender);
// The interlocks of the boxes that exclude each other.
void TcpBoxClick(vcl::TObject* Sender);
void chkDisplayBinCategoryInfoAtEndLotBinScanClick(vcl::TObject* Sender);

// The detape scanners, the serial vision links, the vision TCP link, the temperature
// controller, the SECS/GEM link and the machine structure's module positions (pages
// "PC-Scanner (Detape)" to "MC Structure (Module Position)"): part of TfrmSystemSetupForm's body
// (ui/setup/SystemSetupForm.h, variant build), included inside the class. No include guard on
// purpose.

static void AddDeviceRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
void FillDevicePages(TGlobalVariable& g);
// Also refuses (raises, naming the field) a number that does not convert or lies outside
// what its owner takes, and temperatures outside their limits: nothing is stored then.
void AddDeviceItems(std::vector<setupaudit::Item>& items, TGlobalVariable& g) const;
// OK, after the count options: the vision, detape, SECS/GEM, vision TCP and temperature
// settings with the controller's sends, then the machine datalog's positions.
void StoreDevices(TGlobalVariable& g);

// ---- PC-Scanner (Detape): detape scanners 1 to 3 (index 0 to 2) ----
std::array<vcl::TGroupBox*, 3> grpDetapeScanner{};
std::array<vcl::TComboBox*, 3> cmbDetapeScannerComPort{}, cmbDetapeScannerBaudRate{},
    cmbDetapeScannerDataBits{}, cmbDetapeScannerParity{}, cmbDetapeScannerStopBits{};
std::array<vcl::TCheckBox*, 3> chkActivateDetapeScanner{};

// ---- PC-Vision (RS): vision A and B (index 0 and 1) ----
vcl::TGroupBox *grpVision1, *grpVision2;
std::array<vcl::TComboBox*, 2> cmbVisionComPort{}, cmbVisionBaudRate{}, cmbVisionDataBits{},
    cmbVisionParity{}, cmbVisionStopBits{};
std::array<vcl::TCheckBox*, 2> chkActivateVision{};
vcl::TRadioGroup* rdVisionProvider;
vcl::TGroupBox* grpServerPath;
vcl::TEdit* edtServerPath;
vcl::TButton *btnClear, *btnBrowse;
void btnClearClick(vcl::TObject* Sender);
void btnBrowseClick(vcl::TObject* Sender);

// ---- PC-Vision (TCP Client) ----
vcl::TGroupBox* grpTCPVision;
vcl::TLabel *lblVisionIPAddress, *lblVisionIPPort;
std::array<vcl::TEdit*, 4> txtEditVisionIPAddress{};
vcl::TEdit* txtEditVisionIPPort;
vcl::TCheckBox *chkActivateVisionTCP, *cbActivateVisionDatalogLogOption;
vcl::TButton *btnVisionConnect, *btnVisionDisconnect;
// TopVisionA, its reject bin and reject bin 2, the same for B, 5S vision and its reject bin.
std::array<vcl::TLabel*, 8> lblVisionPosition{};
std::array<vcl::TEdit*, 8> txtEditVisionPosition{};
// TopVisionA, TopVisionB, 5SVision, the top vision's result, defect code and unit ID, the 5S
// vision's result and defect code.
std::array<vcl::TLabel*, 8> lblVisionVariableName{};
std::array<vcl::TEdit*, 8> txtEditVisionVariableName{};
vcl::TLabel *lblVisionTCPClientRetry, *lblVisionTCPClientMessageTimeout;
vcl::TEdit *txtEditVisionTCPClientNumRetry, *txtEditVisionTCPClientMessageTimeout;
vcl::TGroupBox* grpIOptionalItems;
vcl::TCheckBox* cbActivateBottomVisionByTCP;
void btnVisionConnectClick(vcl::TObject* Sender);
void btnVisionDisconnectClick(vcl::TObject* Sender);
// A change either way takes both serial vision links off.
void chkActivateVisionTCPClick(vcl::TObject* Sender);
// The press switches the vision PC's bottom station at once: the box follows only when the
// vision PC was told, and the link keeps what it was told.
void cbActivateBottomVisionByTCPMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button,
                                          vcl::TShiftState Shift, int X, int Y);

// ---- PC-TempControl (TapeReel): tapes 1 to 6 (index 0 to 5) ----
vcl::TComboBox *cmbTapeTempControllerComPort, *cmbTapeTempControllerBaudRate,
    *cmbTapeTempControllerDataBits, *cmbTapeTempControllerParity, *cmbTapeTempControllerStopBits;
vcl::TCheckBox* chkActivateTapeTempController;
std::array<vcl::TMaskEdit*, 6> meditTapeSetValue{}, meditTapeLowLimitValue{},
    meditTapeHighLimitValue{};
vcl::TLabel* lblSVDescription;
// The highest high limit a controller is given.
static constexpr int kHighestTemperature = 4000;

// ---- SECS/GEM ----
vcl::TGroupBox* grpSecsGemTCP;
vcl::TLabel *lblSecsGEMIPAdd, *lblSecsGEMPort;
std::array<vcl::TEdit*, 4> txtEditSecsGemIPAdd{};
vcl::TEdit* txtEditSecsGemIPPort;
vcl::TCheckBox *cbActivateSecsGem, *cbActivateDatalog, *cbActivatePPUpdate,
    *cbActivateReelCompletionSummary, *cbActivateSendBinResultDescription,
    *cbActivateSendColletOrClamperCounter;
vcl::TButton *btnSecsGemConnect, *btnSecsGemDisconnect;
vcl::TEdit *txtEditSECSGEMTCPClientNumRetry, *txtEditSECSGEMTCPClientMessageTimeout;
void btnSecsGemConnectClick(vcl::TObject* Sender);
void btnSecsGemDisconnectClick(vcl::TObject* Sender);

// ---- MC Structure (Module Position): the 36 edits of the three position tables ----
std::array<vcl::TEdit*, 36> txtEditPositionDatalog{};
// The edit of one table's entry (table 0 drive A1, 1 drive B1, 2 turret A1; entry 4 to 22),
// nullptr when the page shows none.
vcl::TEdit* PositionEdit(int table, int entry) const;

// The exit checks of the vision and SECS/GEM pages' address, port, retry and time-out edits.
void DeviceEditExit(vcl::TObject* Sender);

// Included inside the class body of both programs' TfrmModuleSetupForm (ui/setup/ModuleSetupForm.h
// and the variant's): the controls both windows have under the same design names, which other
// windows read, and the handlers and steps both declare. Each program declares its own controls
// and steps after these. No include guard on purpose.

// ---- Frame ----
vcl::TPanel* pnlBottom;
vcl::TButton* btnOK;
vcl::TButton* btnCancel;
vcl::TPageControl* ctlPageCtrlModuleSetup;

// ---- Module switches (the modules key's controls) ----
std::array<vcl::TCheckBox*, 6> cbTS{};  // cbTS1 .. cbTS6
vcl::TCheckBox* cbTapeMotoriseSealing;
vcl::TRadioGroup* rgTapePitchType;
vcl::TRadioGroup* rgTapePlacementType;
std::array<vcl::TCheckBox*, 4> cbTurner{};
std::array<vcl::TCheckBox*, 4> cbMultiBin{};
std::array<vcl::TEdit*, 4> edtMultiBin{};
std::array<vcl::TCheckBox*, 6> cbTest{};
vcl::TCheckBox* cbTestOS;
vcl::TCheckBox* cbCalibration;
vcl::TCheckBox* cbTestInputActiveHigh;
vcl::TCheckBox* cbTestOutputActiveHigh;
vcl::TCheckBox* cbTestEOTActiveHigh;
vcl::TCheckBox* cbTestResultParallel;
vcl::TCheckBox* cbTestParity;
vcl::TCheckBox* cbTestResultMatching;
vcl::TCheckBox* cbDualPolarity;
vcl::TCheckBox* cbEnableRetest;
std::array<vcl::TCheckBox*, 8> cbVision{};
vcl::TCheckBox* cbVisionOrientation;
std::array<vcl::TEdit*, 8> edtVision{};
vcl::TCheckBox* cbTransferSt;
vcl::TCheckBox* cbLinearMotor;
vcl::TCheckBox* cbLaser;
vcl::TCheckBox* cbBinSortA;
vcl::TCheckBox* cbBinSortB;
vcl::TCheckBox* chkboxActivateContinueLot;
vcl::TRadioGroup* rgMCResult;
vcl::TRadioGroup* grpMachineMode;
vcl::TGroupBox* grpTurretMaintenance;
vcl::TCheckBox* cbDisableTurretA;
vcl::TCheckBox* cbDisableTurretB;

// ---- Machine type, PLC, timers ----
vcl::TRadioGroup* grpMachineType;
vcl::TEdit* edtErrorResetByte;
vcl::TComboBox* cbErrorResetBit;
vcl::TCheckBox* chkboxErrorResetActivate;
vcl::TButton* btnRegisterDB;
vcl::TEdit* txtTimerSealing;

// ---- Software features both windows have ----
vcl::TCheckBox* cbSoftwareOrvonet;
vcl::TCheckBox* cbSoftwareOrvonetDebug;
vcl::TCheckBox* cbSoftwareDualLotMgmt;
vcl::TCheckBox* cbSoftwareQuelmMaster;
vcl::TCheckBox* cbPreRunEndHandlerClear;
vcl::TCheckBox* cbPreRunEndWtZNStartLot;
vcl::TCheckBox* cbFlexiBinActivated;
vcl::TCheckBox* cbRS232TestResultActivated;
vcl::TCheckBox* cbFlexiBinSorterActivated;
vcl::TCheckBox* cbPrintLocBin;
vcl::TCheckBox* cbEOTOptions;
vcl::TCheckBox* cbPartialOrFullReelAbortFeature;
vcl::TMaskEdit* meditBinFullReachThreshold;
vcl::TCheckBox* cbSmartBinActivated;
vcl::TCheckBox* cbDetapeActivated;
vcl::TMaskEdit* meditMaxConsecutiveEmptyPocketBetweenSplice;
vcl::TMaskEdit* meditMinConsecutiveEmptyPocketBetweenSplice;
vcl::TCheckBox* cbActivateTestRejectBinRetest;

// ---- Events ----
void FormShow(vcl::TObject* Sender) override;
void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
void btnOKClick(vcl::TObject* Sender);
void btnCancelClick(vcl::TObject* Sender);
// The PLC block list, shown modally.
void btnRegisterDBClick(vcl::TObject* Sender);

// ---- Steps both windows share ----
// "VisionDesc1" .. "VisionDesc8" of the modules key (a missing one written from its edit).
bool LoadVisionDescriptions();
bool SaveVisionDescriptions();
// The switches into the PLC link's option flags (memory only; DB1 carries them at the next
// exchange). Called by the main window at its show and from its master timer, and by the lot
// start window.
void ApplyTestStationFlags();
void ApplyModuleFlags();
// Every audited item from the controls and the values in force, in the audit's order; a value
// that cannot be read raises before any line is written.
std::vector<setupaudit::Item> AuditItems() const;

// The saved flag: cleared by every show (the variant: every activation), set by a successful OK
// just before it closes.
bool SettingsSaved = false;
// The item texts the choices showed when the form last loaded them (the audit's Before).
AnsiString PitchTypeShown, PlacementTypeShown, MCResultShown, MachineModeShown, MachineTypeShown,
    ErrorResetBitShown;

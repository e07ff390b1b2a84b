#pragma once
#include "core/GlobalVariable.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/setup/HandheldSettings.h"
#include "ui/setup/SetupAudit.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CBinBarcode;
class CCFTVarianceCount;
class TGlobalVariable;

// The system setup window. Created once at start-up and kept for the whole run: its page control
// with the twenty pages (their captions name the pages' access levels), the OK and Cancel frame
// with the change audit, the "Software Control" page, the "Backup" page, and the bin-barcode
// object it owns, made from its handheld page's printer names (registry
// "Software\Velmarke\Kavron\BinBarcode", "PrinterName" and "PrinterName2"). Each page's fill,
// audit items and store live in a SystemSetup<Page>.cpp of their own.
//
// OK checks every field first: a text that is no whole number is refused with a box naming the
// field, and then nothing is audited or stored. Only then are the lines written (so Before is the
// value in force) and the settings stored; a saver that fails stops before the program ends, so
// the form stays open with nothing lost.
class TfrmSystemSetupForm : public vcl::TForm {
public:
    explicit TfrmSystemSetupForm(vcl::TComponent* owner);
    ~TfrmSystemSetupForm() override;

    vcl::TPageControl* ctlTabSystemSetup;
    vcl::TPanel* pnlBottom;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;

    // System Dir.
    vcl::TTabSheet* ctlTabSystemDir;
    vcl::TEdit* txtEditSystemTesterNo1Dir;
    vcl::TEdit* txtEditSystemTesterNo2Dir;
    vcl::TEdit* txtEditSystemTesterNo1DirCal;
    vcl::TEdit* txtEditSystemTesterNo2DirCal;
    vcl::TEdit* txtEditTesterNo1Mask;
    vcl::TEdit* txtEditTesterNo2Mask;
    vcl::TEdit* txtEditTesterNo1MaskCal;
    vcl::TEdit* txtEditTesterNo2MaskCal;

    // MES, IPCOMM and Q Drive: the programs the main window's Run menu starts.
    vcl::TTabSheet* ctlTabApp1;
    vcl::TTabSheet* ctlTabApp2;
    vcl::TTabSheet* ctlTabApp3;
    vcl::TEdit* txtApp1;
    vcl::TEdit* txtApp2;
    vcl::TEdit* txtApp3;
    vcl::TButton* btnMES;
    vcl::TButton* btnSearchApp2;
    vcl::TButton* btnSearchApp3;
    vcl::TOpenDialog* ctlOpenDialog1;

    // CFT.
    vcl::TTabSheet* ctlTabCFT;
    vcl::TCheckBox* cbCFT;
    vcl::TCheckBox* cbPrintReport;
    vcl::TRadioGroup* grpNoOfBinForR61;

    // Tape Length Control: carrier-tape limits of TS1 to TS6, cover-tape limits, the factor.
    vcl::TTabSheet* ctlTabTapeLenCtrl;
    vcl::TEdit* txtTapeLengthLimitTS[6] = {};
    vcl::TEdit* txtCTapeLengthLimitTS[6] = {};
    vcl::TLabel* lblTapeLengthLimit[6] = {};
    vcl::TLabel* lblCTapeLengthLimit[6] = {};
    vcl::TEdit* txtCTConversion;
    vcl::TLabel* lblCTConversion;

    // PC-Tester (RS) and PC-Tester2 (RS): the serial links of testers 1 to 6 (index 0 to 5).
    // The result-only boxes exist for testers 1, 3, 5 and 6 only (null for 2 and 4).
    vcl::TGroupBox* grpTesterStation[6] = {};
    vcl::TComboBox* cmbComboComPortTester[6] = {};
    vcl::TComboBox* cmbComboBaudRateTester[6] = {};
    vcl::TComboBox* cmbComboDataBitsTester[6] = {};
    vcl::TComboBox* cmbComboParityTester[6] = {};
    vcl::TComboBox* cmbComboStopBitsTester[6] = {};
    vcl::TRadioGroup* rgTesterType[6] = {};
    vcl::TCheckBox* chkActivateTester[6] = {};
    vcl::TCheckBox* cbActivateTesterForTestResultOnly[6] = {};
    // Each tester's working serial record (set by FormShow, replaced by a click on a box, stored
    // by OK), the texts its five boxes showed after FormShow (port, baud, data, parity, stop),
    // and the caption of the type item FormShow selected.
    ComPortSetting TesterSerial[6];
    AnsiString TesterShown[6][5];
    AnsiString TesterTypeShown[6];

    // PC-Tester (TCP Client): the four TCP tester links (station 1 to 4, index 0 to 3).
    vcl::TEdit* txtEditTesterIPAddress[4][4] = {};
    vcl::TEdit* txtEditTesterIPPort[4] = {};
    vcl::TEdit* txtEditTesterPosition[4] = {};
    vcl::TEdit* txtEditTesterDeviceID[4] = {};
    vcl::TEdit* txtEditTesterDeviceName[4] = {};
    vcl::TCheckBox* cbActivateTCPResult[4] = {};
    vcl::TButton* btnTesterConnect[4] = {};
    vcl::TButton* btnTesterDisconnect[4] = {};

    // PC-Tester (TCP Server): the values the TCP links share, three each link holds (edited for
    // all four at once) and the QM host server's.
    vcl::TEdit* txtEditNumRetry;
    vcl::TEdit* txtEditTCPMessageTimeout;
    vcl::TRadioGroup* rgSETVARType;
    vcl::TGroupBox* grpServerSetting;
    vcl::TEdit* txtEditServerIPPort;
    vcl::TEdit* txtEditServerBindAddress;  // "" listens on every address of the station
    vcl::TEdit* txtEditServerMessageTimeout;
    vcl::TCheckBox* cbActivateTCPServer;
    vcl::TRadioGroup* rgQMHostDATALogType;
    vcl::TEdit* txtEditFTBinName;
    vcl::TEdit* txtEditSplitTestBinName;
    vcl::TCheckBox* cbActivateTestDatalogLogOption;
    // The item captions the two groups showed after FormShow.
    AnsiString SETVARTypeShown, DATALogTypeShown;

    // PC-Tester (UnitID Info): the unit-ID tester link's port, activation and register positions.
    vcl::TGroupBox* grpUnitIDRsComm1;
    vcl::TComboBox* cmbUnitIDTesterComPort1;
    vcl::TComboBox* cmbUnitIDTesterBaudRate1;
    vcl::TComboBox* cmbUnitIDTesterDataBits1;
    vcl::TComboBox* cmbUnitIDTesterParity1;
    vcl::TComboBox* cmbUnitIDTesterStopBits1;
    vcl::TCheckBox* chkActivateUnitIDTester1;
    vcl::TEdit* txtEditTopVisionPosition;
    vcl::TEdit* txtEditTestSitePosition;
    vcl::TEdit* txtEditLastPositionTableDrive;
    // The texts the port and parity boxes showed after FormShow.
    AnsiString UnitIDPortShown, UnitIDParityShown;

    // PC-Scanner (TapeReel): the label scanners of tape stations 1 to 6 (index 0 to 5), whether
    // they send NOREAD themselves, their model and the Honeywell model's two limits.
    vcl::TGroupBox* grpScanner[6] = {};
    vcl::TComboBox* cmbComboComPortScanner[6] = {};
    vcl::TComboBox* cmbComboBaudRateScanner[6] = {};
    vcl::TComboBox* cmbComboDataBitsScanner[6] = {};
    vcl::TComboBox* cmbComboParityScanner[6] = {};
    vcl::TComboBox* cmbComboStopBitsScanner[6] = {};
    vcl::TCheckBox* chkScanner[6] = {};
    vcl::TRadioGroup* grpAutoSendNoRead;
    vcl::TRadioGroup* grpScannerModel;
    vcl::TGroupBox* grpScannerReadTimeout;
    vcl::TLabel* lblScannerReadTimeout;
    vcl::TMaskEdit* meTapeScannerReadTimeout;
    vcl::TLabel* lblMaxErrorCountAllowableUponTapeBplError;
    vcl::TMaskEdit* meMaxErrorCountAllowableUponTapeBplError;
    // Each scanner's working serial record and the texts its five boxes showed after FormShow.
    ComPortSetting ScannerSerial[6];
    AnsiString ScannerShown[6][5];
    vcl::TComboBox* ScannerBox[6][5] = {};  // the five boxes of each, in their rows' order
    // Software Control's scan-expire labels of the six stations.
    vcl::TGroupBox* gpScannerIntervalExpire;
    vcl::TLabel* lblScanner[6] = {};

    // PC-Automated Reel Changer and IXE: one serial device each, with working records as the
    // tester pages have them and the texts their boxes showed after FormShow.
    vcl::TGroupBox* grpARC;
    vcl::TComboBox* cmbComboComPortARC;
    vcl::TComboBox* cmbComboBaudRateARC;
    vcl::TComboBox* cmbComboDataBitsARC;
    vcl::TComboBox* cmbComboParityARC;
    vcl::TComboBox* cmbComboStopBitsARC;
    vcl::TCheckBox* chkARC;
    vcl::TGroupBox* grpIXE;
    vcl::TComboBox* cmbComboComPortIXE;
    vcl::TComboBox* cmbComboBaudRateIXE;
    vcl::TComboBox* cmbComboDataBitsIXE;
    vcl::TComboBox* cmbComboParityIXE;
    vcl::TComboBox* cmbComboStopBitsIXE;
    vcl::TCheckBox* chkActivateIXE;
    ComPortSetting ARCSerial, IXESerial;
    AnsiString ARCShown[5], IXEShown[5];

    // PC-Scanner (Detape): the detape window's three readers (index 0 to 2), edited as their
    // boxes show them; the port and parity texts shown after FormShow.
    vcl::TGroupBox* grpDetapeScanner[3] = {};
    vcl::TComboBox* cmbDetapeScannerComPort[3] = {};
    vcl::TComboBox* cmbDetapeScannerBaudRate[3] = {};
    vcl::TComboBox* cmbDetapeScannerDataBits[3] = {};
    vcl::TComboBox* cmbDetapeScannerParity[3] = {};
    vcl::TComboBox* cmbDetapeScannerStopBits[3] = {};
    vcl::TCheckBox* chkActivateDetapeScanner[3] = {};
    AnsiString DetapePortShown[3], DetapeParityShown[3];

    // PC-Vision: the two vision links' ports and switches, the provider, the server path.
    vcl::TGroupBox* grpVision1;
    vcl::TComboBox* cmbVisionComPort1;
    vcl::TComboBox* cmbVisionBaudRate1;
    vcl::TComboBox* cmbVisionDataBits1;
    vcl::TComboBox* cmbVisionParity1;
    vcl::TComboBox* cmbVisionStopBits1;
    vcl::TCheckBox* chkActivateVision1;
    vcl::TCheckBox* chkActivateBottomVision;
    vcl::TGroupBox* grpVision2;
    vcl::TComboBox* cmbVisionComPort2;
    vcl::TComboBox* cmbVisionBaudRate2;
    vcl::TComboBox* cmbVisionDataBits2;
    vcl::TComboBox* cmbVisionParity2;
    vcl::TComboBox* cmbVisionStopBits2;
    vcl::TCheckBox* chkActivateVision2;
    vcl::TGroupBox* grpServerPath;
    vcl::TEdit* edtServerPath;
    vcl::TButton* btnClear;
    vcl::TButton* btnBrowse;
    vcl::TRadioGroup* rdVisionProvider;
    vcl::TCheckBox* chkActivateToSendSortOrTapeModePrefixToVision;
    AnsiString VisionPortShown[2], VisionParityShown[2], VisionProviderShown;

    // Handheld Scanner: the bin scanner's port and the bin-label printers (registry "BinBarcode",
    // read and written by the form) and five of the bin-barcode object's switches.
    vcl::TGroupBox* grpHandheld;
    vcl::TLabel* lblComPort;
    vcl::TComboBox* cmbComPort;
    vcl::TLabel* lblBaudRate;
    vcl::TComboBox* cmbBaudRate;
    vcl::TLabel* lblDataBits;
    vcl::TComboBox* cmbDataBits;
    vcl::TLabel* lblParity;
    vcl::TComboBox* cmbParity;
    vcl::TLabel* lblStopBits;
    vcl::TComboBox* cmbStopBits;
    vcl::TCheckBox* chkHandheld;
    vcl::TLabel* lblStatus;
    vcl::TLabel* lblPrinterName;
    vcl::TEdit* txtPrinterName;
    vcl::TCheckBox* chkAccumulatedQty;
    vcl::TCheckBox* chkLastScanInfoVisible;
    vcl::TCheckBox* chkPrintHeaderWithQty;
    vcl::TLabel* lblPrinterName2;
    vcl::TEdit* txtPrinterName2;
    vcl::TCheckBox* cbEnableBinScanWhenMCRunning;
    AnsiString HandheldPortShown, HandheldParityShown;
    // "Software\Velmarke\Kavron\BinBarcode" under HKEY_LOCAL_MACHINE.
    AnsiString HandheldKey;

    // Software Control.
    vcl::TTabSheet* ctlTabSoftware;
    vcl::TGroupBox* grpScanRate;
    vcl::TEdit* txtScanRate;
    vcl::TGroupBox* grpQASampleValue;
    vcl::TEdit* txtSampleQty;
    vcl::TCheckBox* cbAutoQASampleEveryReel;
    vcl::TGroupBox* grpAutoErrorHistory;
    vcl::TLabel* Label11;
    vcl::TLabel* Label12;
    vcl::TLabel* Label13;
    vcl::TComboBox* cbAutoErrorHistorySaveSchA;
    vcl::TComboBox* cbAutoErrorHistorySaveSchB;
    vcl::TComboBox* cbAutoErrorHistorySaveSchC;
    vcl::TCheckBox* chSchAActivate;
    vcl::TCheckBox* chSchBActivate;
    vcl::TCheckBox* chSchCActivate;
    vcl::TCheckBox* cbAutoErrHistSavingByDaily;
    vcl::TGroupBox* grpLifespanCounter;
    vcl::TCheckBox* cbActivateAdvancedLifespanCounter;

    // Software - Machine Statistics.
    vcl::TTabSheet* ctlTabSoftwareMachineStatistics;
    vcl::TLabel* lblHourlyStatisticDailyResetSchedule;
    vcl::TComboBox* cbDailyStatisticResetSchedule;
    vcl::TCheckBox* chShiftReportActivated;
    vcl::TLabel* lblShiftCount;
    vcl::TComboBox* cbShiftCount;
    vcl::TCheckBox* cbActivateUseTotalGoodOutputOnly;
    vcl::TLabel* lblRecordPurgeAfterNDays;
    vcl::TEdit* editRecordPurge;
    vcl::TLabel* lblDays;
    vcl::TLabel* lblShiftMtbaReportUploadPath;
    vcl::TEdit* editShiftMtbaReportUploadPath;
    vcl::TButton* btnClearShiftMtbaReportUploadPath;
    vcl::TButton* btnBrowseShiftMtbaReportUploadPath;
    // The day and lot upload rows and the manual upload are hidden by design; the rows still
    // carry the stored paths, so that "Save" keeps them.
    vcl::TLabel* lblDayMtbaReportUploadPath;
    vcl::TEdit* editDayMtbaReportUploadPath;
    vcl::TButton* btnBrowseDayMtbaReportUploadPath;
    vcl::TButton* btnClearDayMtbaReportUploadPath;
    vcl::TLabel* lblLotMtbaReportUploadPath;
    vcl::TEdit* editLotMtbaReportUploadPath;
    vcl::TButton* btnBrowseLotMtbaReportUploadPath;
    vcl::TButton* btnClearLotMtbaReportUploadPath;
    vcl::TButton* btnManualUploadShiftMtbaReport;
    vcl::TLabel* lblMaxTimerAllowableUponMtbaError;
    vcl::TMaskEdit* meditMaxTimerAllowableUponMTBAError;
    vcl::TCheckBox* cbActivateShiftSPCFeature;
    vcl::TCheckBox* cbActivateSPCIndicator;
    vcl::TButton* btnSaveDailyStatisticSchedule;

    // Backup.
    vcl::TTabSheet* ctlTabKAVRONBackup;
    vcl::TLabel* lblBackupRestoreInformation;
    vcl::TLabel* lblBackupRestoreInformation2;
    vcl::TLabel* lblBackupRestoreInformation3;
    vcl::TButton* btnBackup;

    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void btnBackupClick(vcl::TObject* Sender);
    void cbAutoErrorHistorySaveSchAClick(vcl::TObject* Sender);
    void cbAutoErrorHistorySaveSchBClick(vcl::TObject* Sender);
    void cbAutoErrorHistorySaveSchCClick(vcl::TObject* Sender);
    void cbAutoErrHistSavingByDailyClick(vcl::TObject* Sender);
    void btnMESClick(vcl::TObject* Sender);
    void btnSearchApp2Click(vcl::TObject* Sender);
    void btnSearchApp3Click(vcl::TObject* Sender);
    void cbCFTClick(vcl::TObject* Sender);
    void chShiftReportActivatedClick(vcl::TObject* Sender);
    void btnClearShiftMtbaReportUploadPathClick(vcl::TObject* Sender);
    void btnBrowseShiftMtbaReportUploadPathClick(vcl::TObject* Sender);
    void btnBrowseDayMtbaReportUploadPathClick(vcl::TObject* Sender);
    void btnBrowseLotMtbaReportUploadPathClick(vcl::TObject* Sender);
    void btnClearDayMtbaReportUploadPathClick(vcl::TObject* Sender);
    void btnClearLotMtbaReportUploadPathClick(vcl::TObject* Sender);
    void btnManualUploadShiftMtbaReportClick(vcl::TObject* Sender);
    void cbActivateShiftSPCFeatureClick(vcl::TObject* Sender);
    void cbActivateSPCIndicatorClick(vcl::TObject* Sender);
    void btnSaveDailyStatisticScheduleClick(vcl::TObject* Sender);
    // A click on any of the thirty serial boxes of the tester pages: only its working value.
    void TesterSerialBoxClick(vcl::TObject* Sender);
    // The result-only boxes of testers 1 and 3 and the TCP switches of stations 1 and 3 exclude
    // each other: turning one on turns its partner off.
    void TesterResultOnlyClick(vcl::TObject* Sender);
    void cbActivateTCPResultClick(vcl::TObject* Sender);
    // Leaving an address part or a port edit of the TCP client page.
    void TcpAddressExit(vcl::TObject* Sender);
    void btnTesterConnectClick(vcl::TObject* Sender);
    void txtEditNumRetryExit(vcl::TObject* Sender);
    void txtEditTCPMessageTimeoutExit(vcl::TObject* Sender);
    void txtEditServerMessageTimeoutExit(vcl::TObject* Sender);
    void txtEditServerIPPortExit(vcl::TObject* Sender);
    void btnTesterDisconnectClick(vcl::TObject* Sender);
    // A choice from one of the reel changer's or the IXE's serial boxes.
    void SerialDeviceBoxClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);
    void btnBrowseClick(vcl::TObject* Sender);
    // The handheld scanner's settings key: made with its defaults when missing, read into the
    // page, written from it; and the one opening of the scanner's port.
    void CreateHandheldScannerSettings();
    bool LoadHandheldScannerSettings();
    bool SaveHandheldScannerSettings();
    bool ConnectHandheldScanner();
    // A choice from one of the thirty serial boxes of the tape-reel scanner page.
    void TapeScannerSerialBoxClick(vcl::TObject* Sender);
    void grpScannerModelClick(vcl::TObject* Sender);
    void meTapeScannerReadTimeoutKeyUp(vcl::TObject* Sender, unsigned short& Key,
                                       vcl::TShiftState Shift);
    void meMaxErrorCountAllowableUponTapeBplErrorKeyUp(vcl::TObject* Sender, unsigned short& Key,
                                                       vcl::TShiftState Shift);

    // Hides the tabs whose stored level is above the user's (customer ID not 0).
    void ApplyPageAccessLevels();
    // Every audited item of the pages OK stores (or of the statistics page, which only "Save"
    // stores) from the controls and the values in force; raises on a field that does not
    // convert, before any line is written.
    std::vector<setupaudit::Item> AuditItems() const;
    std::vector<setupaudit::Item> StatisticsAuditItems() const;
    // Writes the lines of the changed items to the audit trail (and their side lines to the SPC
    // feature's log); returns how many audit lines.
    int AuditChanges(const std::vector<setupaudit::Item>& items);

#include "ui/setup/SystemSetupMembers.h"

    // Runs in place of the main window's Exit once the settings are saved (tests).
    static std::function<void()> ExitHook;

    bool SettingsSaved = false;
    std::unique_ptr<CBinBarcode> BinBarcode;

    // The working hour index of each error-history schedule and the text each combo showed.
    int SchIndex[3] = {};
    AnsiString SchText[3];
    // The text the day-schedule combo showed.
    AnsiString DayScheduleText;

    // A stored number shown in a mask edit narrower than some stored values ("12" in "9"):
    // the mask cuts its digits, so while the edit still shows what the fill gave it, the field
    // reads as the stored value; a field the operator changed reads as typed (ToInt).
    void ShowMasked(vcl::TMaskEdit* edit, const AnsiString& text, int stored);
    int ReadMasked(const vcl::TMaskEdit* edit, const AnsiString& field) const;

private:
    struct MaskedShown {
        AnsiString text;
        int stored;
    };
    std::map<const vcl::TMaskEdit*, MaskedShown> maskedShown_;
    // What OK copies into the settings object, converted before anything is written.
    struct SoftwareValues {
        int scanRate;
        int sampleQty;
    };
    SoftwareValues ReadSoftware() const;
    void FillSoftware(TGlobalVariable& g);
    void FillSchedules(TGlobalVariable& g);
    void StoreSoftware(TGlobalVariable& g, const SoftwareValues& v);
    bool SaveGroups(TGlobalVariable& g);
    void SchClick(int i, vcl::TComboBox* combo);
    void FillStatistics();
    void AddDirectoryRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
    void FillDirectories(const TGlobalVariable& g);
    void StoreDirectories(TGlobalVariable& g);
    void SearchProgram(AnsiString& setting, vcl::TEdit* box);
    // The settings object the pages show (the main window's).
    TGlobalVariable* SetupSettings() const;
    void AddTesterPortRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
    void FindTesterPortControls();
    void FillTesterPorts(const TGlobalVariable& g);
    // Raises, naming both, when two activated serial devices would open one port.
    void CheckTesterPorts(const TGlobalVariable& g) const;
    void AddTesterPortItems(std::vector<setupaudit::Item>& items) const;
    void StoreTesterPorts(TGlobalVariable& g);
    void AddTcpClientRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
    void FindTcpClientControls();
    void FillTcpClients();
    // Raises, naming the field, on a part, port or test site the links would not take.
    void CheckTcpClients() const;
    void AddTcpClientItems(std::vector<setupaudit::Item>& items) const;
    void StoreTcpClients();
    void AddTcpServerRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
    void FillTcpServer();
    void CheckTcpServer() const;
    void AddTcpServerItems(std::vector<setupaudit::Item>& items) const;
    void StoreTcpServer();
    void AddUnitIDRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
    void FillUnitID();
    // The three positions, each checked to lie in the register (0 to 40).
    struct UnitIDPositions {
        int top, test, last;
    };
    UnitIDPositions ReadUnitIDPositions() const;
    void AddUnitIDItems(std::vector<setupaudit::Item>& items) const;
    void StoreUnitID();
    void AddTapeLengthRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
    void FindTapeLengthControls();
    void FillTapeLength(TGlobalVariable& g);
    void AddTapeLengthItems(std::vector<setupaudit::Item>& items) const;
    void StoreTapeLength(TGlobalVariable& g);
    // The page's thirteen rows: edit, label, the setting, in audit order.
    struct TapeLengthRow {
        vcl::TEdit* edit;
        AnsiString item;
        int* setting;
    };
    std::vector<TapeLengthRow> TapeLengthRows(TGlobalVariable& g) const;
    void AddReelChangerRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
    void FillReelChangerAndIXE(const TGlobalVariable& g);
    void AddReelChangerItems(std::vector<setupaudit::Item>& items) const;
    void StoreReelChangerAndIXE(TGlobalVariable& g);
    void AddDetapeRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
    void FindDetapeControls();
    void FillDetape();
    void AddDetapeItems(std::vector<setupaudit::Item>& items) const;
    void StoreDetape();
    void AddVisionRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
    void FillVision(const TGlobalVariable& g);
    void AddVisionItems(std::vector<setupaudit::Item>& items) const;
    void StoreVision(TGlobalVariable& g);
    void AddHandheldRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
    // The constructor's part: the key, the page, the bin-barcode object, the port.
    void CreateHandheld();
    void FillHandheld();
    void AddHandheldItems(std::vector<setupaudit::Item>& items) const;
    void StoreHandheld();
    // The serial devices of the other pages that the next start opens, as (name, "COMn").
    std::vector<std::pair<AnsiString, AnsiString>> OtherPagesPorts() const;
    void AddTapeScannerRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
    void FindTapeScannerControls();
    void FillTapeScannerPorts(const TGlobalVariable& g);
    // The model, the time-out, the NOREAD choice and Software Control's scan-expire labels.
    void FillTapeScannerModel(const TGlobalVariable& g);
    void FillTapeScannerErrorLimit(const TGlobalVariable& g);
    // The time-out and the error limit, converted before anything is audited or stored.
    struct TapeScannerLimits {
        int timeout, errorLimit;
    };
    TapeScannerLimits ReadTapeScannerLimits() const;
    void AddTapeScannerItems(std::vector<setupaudit::Item>& items) const;
    // The NOREAD choice into every running processor.
    void StoreAutoSendNoRead();
    void StoreTapeScannerPorts(TGlobalVariable& g);
    void FillCFT();
    void StoreCFT();
    void AddCFTItems(std::vector<setupaudit::Item>& items) const;
    // The count the bin-count group stands for: its selection while shown, else the engine's.
    int ReportBinCountShown() const;
    // The count engine; the layouts whose report lists a chosen number of bins; the CFT page's
    // place in the audit (after the handheld scanner's items, before the vision page's).
    CCFTVarianceCount* CFTEngine() const;
    bool HasBinCountChoice() const;
    static constexpr int kCFTAuditOrder = 7000;
    void AddStatisticsRows(std::vector<vcl::design::Row<TfrmSystemSetupForm>>& rows);
    // The box of a press while the machine runs; true when refused.
    bool RefusedWhileRunning() const;
    // The settings made durable and said saved (the caller closes the window); false when the
    // settings file did not take them.
    bool EndWithSettingsSaved();
    // What OK and the statistics' Save store, inside their hold; true once said saved.
    bool StoreAll(TGlobalVariable& g);
    bool SaveDailyStatisticSchedule();
    std::vector<vcl::TComboBox*> Schedules() const;
    bool filling_ = false;
};

extern TfrmSystemSetupForm* frmSystemSetupForm;

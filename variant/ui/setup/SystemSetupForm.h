#pragma once
#include "core/ComPortSetting.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/setup/HandheldSettings.h"
#include "ui/setup/SetupAudit.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CBinBarcode;
class CCFTVarianceCount;
class CFlexiBin;
class CMachineDatalog;
class CPLCTape;
class CProcessBarcode;
class TCommDetapeScanner;
class TGlobalVariable;
class TSecsGemTHDataClientTCPIP;
class TShinkoCommTC;
class TVisionTCPIP;
class TPCPLC;
class TQMCombineDatalogTCPIP;
class TQMTCPIP;
class TTestTCPIP;
class TTestTCPIPServer;

// What the form reaches of other windows and objects; the program binds them, an unbound hook
// does nothing or answers its default (variant/ui/setup/SystemSetupFormLinks.def).
struct TSystemSetupFormLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/setup/SystemSetupFormLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The system setup window "System Setup" of the variant program: its 23 pages of machine-wide
// settings. Made once at start-up and kept for the whole run.
//
// Every activation fills the pages again from the values in force and records the working
// serial records (`PortSettings`), the texts the listed boxes then show (`BeforeTexts`, the
// audit's Before) and the schedules' hours; edits not applied by OK are lost at the next
// activation. OK is refused while the machine runs (a box, nothing written): applied then, the
// live links would take part of a configuration that only a restart completes. Stopped, OK
// converts every number first (one that is no whole number, or lies outside what its owner
// takes, stops it with a box naming the field by its caption on the page, before any line),
// writes one audit line per changed item, stores every page, says the program closes and closes
// it through the main window's Exit. GUI thread only.
class TfrmSystemSetupForm : public vcl::TForm {
public:
    explicit TfrmSystemSetupForm(vcl::TComponent* owner);
    ~TfrmSystemSetupForm() override;

    vcl::TPageControl* ctlTabSystemSetup;
    vcl::TPanel* pnlBottom;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;
    // In tab order, "System Dir" (0) ... "Backup" (22).
    std::array<vcl::TTabSheet*, 23> Pages{};

    // ---- System Dir ----
    vcl::TEdit *txtEditSystemTesterNo1Dir, *txtEditSystemTesterNo2Dir,
        *txtEditSystemTesterNo1DirCal, *txtEditSystemTesterNo2DirCal;
    vcl::TEdit *txtEditTesterNo1Mask, *txtEditTesterNo2Mask, *txtEditTesterNo1MaskCal,
        *txtEditTesterNo2MaskCal;

    // ---- PC-Tester (RS), PC-Tester2 (RS): testers 1 to 6 (index 0 to 5) ----
    std::array<vcl::TGroupBox*, 6> grpTesterStation{};
    std::array<vcl::TComboBox*, 6> cmbComboComPortTesterNo{}, cmbComboBaudRateTesterNo{},
        cmbComboDataBitsTesterNo{}, cmbComboParityTesterNo{}, cmbComboStopBitsTesterNo{};
    std::array<vcl::TCheckBox*, 6> chkActivateTesterNo{};
    std::array<vcl::TRadioGroup*, 6> rgTesterType{};  // rgTester#Type
    vcl::TCheckBox *cbActivateTester1ForTestResultOnly, *cbActivateTester3ForTestResultOnly,
        *cbActivateTester5ForTestResultOnly, *cbActivateTester6ForTestResultOnly;

    // ---- PC-Scanner (TapeReel): tape stations 1 to 6 ----
    std::array<vcl::TGroupBox*, 6> grpScanner{};
    std::array<vcl::TComboBox*, 6> cmbComboComPortScannerNo{}, cmbComboBaudRateScannerNo{},
        cmbComboDataBitsScannerNo{}, cmbComboParityScannerNo{}, cmbComboStopBitsScannerNo{};
    std::array<vcl::TCheckBox*, 6> chkScanner{};
    vcl::TRadioGroup* grpScannerModel;
    vcl::TRadioGroup* grpAutoSendNoRead;

    // ---- MES, IPCOMM, Q Drive ----
    vcl::TEdit *txtApp1, *txtApp2, *txtApp3;
    vcl::TButton *btnMES, *btnSearchApp2, *btnSearchApp3;
    vcl::TOpenDialog* ctlOpenDialog1;

    // ---- Software Control ----
    vcl::TGroupBox* grpScanRate;
    vcl::TEdit* txtScanRate;
    vcl::TGroupBox* grpQASampleValue;
    vcl::TEdit* txtSampleQty;
    vcl::TCheckBox* cbAutoQASampleEveryReel;
    // The quantity goes to the soft PLC as one word (DB51.DBW14).
    static constexpr int kMaxQASampleQty = 65535;
    vcl::TGroupBox* gpScannerIntervalExpire;
    std::array<vcl::TLabel*, 6> lblScanner{};
    vcl::TGroupBox* grpAutoErrorHistory;
    vcl::TLabel *Label11, *Label12, *Label13;
    vcl::TComboBox *cbAutoErrorHistorySaveSchA, *cbAutoErrorHistorySaveSchB,
        *cbAutoErrorHistorySaveSchC;
    vcl::TCheckBox *chSchAActivate, *chSchBActivate, *chSchCActivate;
    vcl::TCheckBox* cbAutoErrHistSavingByDaily;

    // ---- Tape Length Control ----
    std::array<vcl::TEdit*, 6> txtTapeLengthLimitTS{}, txtCTapeLengthLimitTS{};
    // lblLimitTS1, lblLimit2 .. lblLimit6; lblLimitCTTS1 .. lblLimitCTTS6.
    std::array<vcl::TLabel*, 6> lblLimit{}, lblLimitCTTS{};
    vcl::TEdit* txtCTConversion;
    vcl::TLabel* lblCTConversion;

    // ---- IXE ----
    vcl::TComboBox *cmbComboComPortIXE, *cmbComboBaudRateIXE, *cmbComboDataBitsIXE,
        *cmbComboParityIXE, *cmbComboStopBitsIXE;
    vcl::TCheckBox* chkActivateIXE;

    // ---- CFT ----
    vcl::TCheckBox *cbCFT, *cbPrintReport;
    vcl::TRadioGroup* grpNoOfBinForR61;

    // ---- Backup ----
    vcl::TLabel *lblBackupRestoreInformation, *lblBackupRestoreInformation2;

    TSystemSetupFormLinks Links;

#include "ui/setup/SystemSetupTcpMembers.h"
#include "ui/setup/SystemSetupDeviceMembers.h"
#include "ui/setup/SystemSetupBackupMembers.h"

    // The working serial records of testers 1 to 6 (0 to 5), tape scanners 1 to 6 (6 to 11)
    // and the IXE controller (12): filled by each activation, changed by the boxes' clicks,
    // stored by OK.
    static constexpr int kIXE = 12;
    std::array<ComPortSetting, 13> PortSettings{};
    // The text each listed box or radio group showed right after the activation filled it, by
    // the control's name (a radio group's: its selected item's caption).
    std::map<AnsiString, AnsiString> BeforeTexts;
    // The control's entry; empty before the first activation.
    AnsiString BeforeText(const vcl::TComponent* control) const;
    // The hour index of schedules A, B and C: from the settings at activation, then the item
    // picked (0 when none).
    std::array<int, 3> PickedScheduleHour{};
    // Cleared by every activation, set by OK once the settings are saved: the close then ends
    // the program.
    bool ExitAfterClose = false;

    void FormActivate(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    // A pick in any of the 65 serial boxes: its device's working record.
    void SerialBoxClick(vcl::TObject* Sender);
    void cbAutoErrorHistorySaveSchAClick(vcl::TObject* Sender);
    void cbAutoErrorHistorySaveSchBClick(vcl::TObject* Sender);
    void cbAutoErrorHistorySaveSchCClick(vcl::TObject* Sender);
    void cbAutoErrHistSavingByDailyClick(vcl::TObject* Sender);
    // Print Report follows the switch; the report-bin-count group shows, set from the engine,
    // while the switch is on and the layout has the choice.
    void cbCFTClick(vcl::TObject* Sender);
    // "Search": the program picked is in force at once (the Run menu starts it); the registry
    // gets it with the next OK.
    void btnMESClick(vcl::TObject* Sender);
    void btnSearchApp2Click(vcl::TObject* Sender);
    void btnSearchApp3Click(vcl::TObject* Sender);

    // Every audited item from the controls and the values in force, in the audit's order;
    // raises, naming the field, on a number that does not convert.
    std::vector<setupaudit::Item> AuditItems() const;
    // The changed items' lines into the audit trail; returns how many.
    int AuditSetupChanges(const std::vector<setupaudit::Item>& items);

#include "ui/setup/SystemSetupMembers.h"

private:
    // A device's five boxes in the shared order (port, baud, data bits, parity, stop bits).
    vcl::TComboBox* SerialBoxes_[13][5] = {};
    ComPortSetting& Stored(TGlobalVariable& g, int device) const;
    void FillSerialDevice(TGlobalVariable& g, int device);
    void FillDirectories(const TGlobalVariable& g);
    void StoreDirectories(TGlobalVariable& g);
    void FillSoftware(TGlobalVariable& g);
    void FillTapeScanners(TGlobalVariable& g);
    void FillSchedules(TGlobalVariable& g);
    void AddSoftwareItems(std::vector<setupaudit::Item>& items, TGlobalVariable& g) const;
    void AddTesterItems(std::vector<setupaudit::Item>& items, TGlobalVariable& g) const;
    void AddTapeScannerItems(std::vector<setupaudit::Item>& items, TGlobalVariable& g) const;
    void AddTapeLengthItems(std::vector<setupaudit::Item>& items, TGlobalVariable& g) const;
    void AddScheduleItems(std::vector<setupaudit::Item>& items, TGlobalVariable& g) const;
    void Store(TGlobalVariable& g);
    void SearchProgram(AnsiString& setting, vcl::TEdit* box);
    TGlobalVariable* SetupSettings() const { return Links.Settings; }
    void FillCFT();
    void StoreCFT();
    void AddCFTItems(std::vector<setupaudit::Item>& items) const;
    // The count the group stands for: its selection while shown, else the engine's.
    int ReportBinCountShown() const;
    CCFTVarianceCount* CFTEngine() const;
    bool HasBinCountChoice() const;
    // The audit's items carry their place: every page before the CFT page's is below it.
    static constexpr int kCFTAuditOrder = 7000;
    void SchClick(int i, vcl::TComboBox* combo);
    bool MachineRunning() const;
    // What OK stores, inside its hold; true once said saved (the caller closes the window).
    bool StoreAll();
};

extern TfrmSystemSetupForm* frmSystemSetupForm;

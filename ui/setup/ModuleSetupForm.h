#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/setup/SetupAudit.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TfrmModuleSetupForm;
class TPCPLC;

// One page (or group of a page) of the module setup window that lives in a file of its own.
// The form creates every page in one place (TfrmModuleSetupForm::CreatePages, one
// `RegisterPage(std::make_unique<...>(*this));` line each) before it builds its controls, so a
// page's constructor must not touch the form's controls yet; the form then drives each page
// through the same steps as its own pages:
//
//   constructor  AddRows   the page's design rows, appended to the form's table; a row's parent
//                          is one of the form's sheets (names below) or a sheet the page adds
//                Created   after the build: find the page's controls (FindComponent)
//   FormShow     Fill      the controls from the objects that own the settings
//   OK           Check     every field converted and checked; false (or an exception) stops OK
//                          before anything is written, with `box` shown as the refusal
//                Audit     the page's audit items, appended after the form's own; use orders
//                          from kPageAuditOrder on so the lines follow the form's items
//                Apply     the values into their owners; false stops OK before the exit
//   Cancel       Cancel    the page's working state back to the stored one (optional)
//   FormClose    Closed    the page's boxes reset from their owners (optional)
//
// Pages with a Change button of their own write their audit lines through
// TfrmModuleSetupForm::WriteAuditLines, as OK does. A page whose Apply changed the collet or
// clamper flags calls MarkColletUpdatePending; OK then asks the soft PLC to take them over ("QV")
// after every page has applied.
class TModuleSetupPage {
public:
    virtual ~TModuleSetupPage() = default;
    virtual void AddRows(std::vector<vcl::design::Row<TfrmModuleSetupForm>>& rows) { (void)rows; }
    virtual void Created() {}
    virtual void Fill() = 0;
    virtual bool Check(AnsiString& box) = 0;
    virtual void Audit(std::vector<setupaudit::Item>& items) = 0;
    virtual bool Apply() = 0;
    virtual void Cancel() {}
    virtual void Closed() {}
};

// The module setup window: which modules the handler has (registry "Software\KAVRON\Modules"
// under HKEY_CURRENT_USER, loaded into the controls, which are the only copy in memory: other
// windows read the boxes themselves), the option flags those switches give the soft PLC's DB1,
// and the optional software features with the rules that keep them consistent.
//
// OK refuses while the machine runs; then every field is checked before anything is written (a
// refusal shows its box and leaves the audit trail, the owners and the registry as they were),
// the changed items are audited, the values applied and saved, and the program closes through
// the main window's Exit so the switches take effect at the next start. A save that fails stops
// before the exit, so nothing that is not stored is lost from the screen.
class TfrmModuleSetupForm : public vcl::TForm {
public:
    explicit TfrmModuleSetupForm(vcl::TComponent* owner);
    ~TfrmModuleSetupForm() override;

#include "ui/setup/ModuleSetupMembers.h"

    // The sheets in tab order ("Tape Stations" ... "Maintenance 4 (Optional)").
    vcl::TTabSheet* ctlTabTapeStations;
    vcl::TTabSheet* ctlTabPrecisors;
    vcl::TTabSheet* ctlTabTurners;
    vcl::TTabSheet* ctlTabMultiBin;
    vcl::TTabSheet* ctlTabTestStations;
    vcl::TTabSheet* ctlTabVision;
    vcl::TTabSheet* ctlTabOthers;
    vcl::TTabSheet* ctlTabMachineType;
    vcl::TTabSheet* ctlTabModuleARC;
    vcl::TTabSheet* ctlTabSoftware;
    vcl::TTabSheet* ctlTabSoftware2;
    vcl::TTabSheet* ctlTabLotManagement;
    vcl::TTabSheet* ctlTabBinSlip;
    vcl::TTabSheet* ctlTabPLC;
    vcl::TTabSheet* ctlTabTimers;
    vcl::TTabSheet* ctlTabUserPLCTimers;
    vcl::TTabSheet* ctlTabMaintenance1;
    vcl::TTabSheet* ctlTabMaintenance2;
    vcl::TTabSheet* ctlTabMaintenance3;
    vcl::TTabSheet* ctlTabMaintenance4;

    // ---- Module switches of this window only ----
    vcl::TCheckBox* cbDebugMode;
    std::array<vcl::TCheckBox*, 6> cbPrecisor{};
    vcl::TCheckBox* cbClearBinMT1;
    vcl::TCheckBox* cbArcModule;
    vcl::TEdit* edtARCInfoAvailableByte;
    vcl::TComboBox* cbARCInfoAvailableBit;
    vcl::TLabel* lblTurretNote1;
    vcl::TLabel* lblTurretNote2;

    // ---- Machine type ----
    vcl::TRadioGroup* grpCustomerID;

    // ---- Software ----
    vcl::TCheckBox* cbQMRejectBinSummaryFeature;
    vcl::TCheckBox* cbActivateBucketDrawer;
    vcl::TCheckBox* cbActivateHYBFeature;
    vcl::TCheckBox* cbActivateManualAssignTestBinFeature;
    vcl::TMaskEdit* meditTotalHYBModule;
    vcl::TMaskEdit* meditTotalBinInOneHYBModule;
    vcl::TCheckBox* cbActivateHYBMapByGoodYieldCalc;
    vcl::TCheckBox* cbActivateHYBSpecialMapping;
    vcl::TCheckBox* cbActivateVisionRejectBinFeature;
    vcl::TCheckBox* cbActivatedVisionPusher;
    vcl::TCheckBox* cbActivateVisionRejectBinScan;
    vcl::TCheckBox* cbActivateReelScanInfoReport;
    vcl::TLabel* lblReelScanReportServerPath;
    vcl::TEdit* editReelScanInfoUploadPath;
    vcl::TButton* btnBrowseReelScanInfoUploadPath;
    vcl::TButton* btnClearReelScanInfoUploadPath;
    vcl::TCheckBox* cbActivateLogEndReelTime;
    vcl::TCheckBox* cbActivatePartialReelRemovalFeature;
    vcl::TCheckBox* cbActivateCheckOnMcRunMode;
    vcl::TLabel* lblYieldLossFactor;
    vcl::TMaskEdit* meditYieldLossFactorInPercentage;

    // ---- Software 2 ----
    vcl::TCheckBox* cbActivateAutoLogOffOptionForHigherLevel;
    vcl::TLabel* lblTimeOut;
    vcl::TMaskEdit* meditAutoLogOffTimeOutInSecond;
    vcl::TCheckBox* cbActivateTestBinDataLogger;
    vcl::TLabel* lblLogSampleSize;
    vcl::TMaskEdit* meditTestBinDataLogSampleSize;
    vcl::TRadioGroup* rgMCTestBitsDisplay;
    vcl::TCheckBox* cbActivateTapeScannerLogUpload;
    vcl::TLabel* lblTapeScannerLogUploadPath;
    vcl::TEdit* editTapeScannerLogUploadPath;
    vcl::TButton* btnBrowseTapeScannerLogUploadPath;
    vcl::TButton* btnClearTapeScannerLogUploadPath;
    vcl::TCheckBox* cbActivateCheckNetworkPresentAtNewOrEndLot;
    vcl::TCheckBox* cbActivateVisionBinDataLogger;
    vcl::TLabel* lblVisionLogSampleSize;
    vcl::TMaskEdit* meditVisionBinDataLogSampleSize;
    vcl::TCheckBox* cbActivateProcessorCoreAssignmentForSoftPLC;
    vcl::TLabel* lblProcessorCoreAssignment;
    vcl::TMaskEdit* meditProcessorCoreAssignment;
    vcl::TLabel* lblTotalProcessorCore;
    vcl::TCheckBox* cbActivateHandlerBinMultiBin;
    vcl::TCheckBox* cbActivateMergeMultipleBinResult;
    vcl::TCheckBox* cbActivateOtherRejectBinFeature;
    vcl::TCheckBox* cbActivateOtherRejectBinScan;

    // ---- Software - Lot Management ----
    vcl::TCheckBox* cbLotManagement;
    vcl::TCheckBox* cbRetapeOrTestNTapeOption;
    vcl::TEdit* edtProtocolDummyValue;
    vcl::TEdit* editProductInfoDownloadPath;
    vcl::TButton* btnBrowseProductInfoDownloadPath;
    vcl::TButton* btnClearProductInfoDownloadPath;
    vcl::TCheckBox* cbTHServerRecipeManagement;
    vcl::TCheckBox* cbActivateMultiTesterIpcAutolink;
    vcl::TEdit* edtTesterAutolinkTimeOut;
    vcl::TCheckBox* cbSqlServerRecipeManagement;
    vcl::TEdit *txtSqlServerName, *txtSqlServerUserName, *txtSqlServerPassword,
        *txtSqlServerDatabaseName, *txtSqlServerConnectionString;
    vcl::TCheckBox* cbActivatePrioritySelectionToMcID;
    vcl::TEdit* txtMachineIDDisplay;
    vcl::TCheckBox* cbTestNTapeUsingSorterLotTravelerOption;

    // ---- Events ----
    void cbSoftwareOrvonetClick(vcl::TObject* Sender);
    void cbFlexiBinActivatedClick(vcl::TObject* Sender);
    void grpMachineTypeClick(vcl::TObject* Sender);
    void grpMachineModeClick(vcl::TObject* Sender);
    void grpCustomerIDClick(vcl::TObject* Sender);
    void btnBrowseReelScanInfoUploadPathClick(vcl::TObject* Sender);
    void btnClearReelScanInfoUploadPathClick(vcl::TObject* Sender);
    void btnBrowseTapeScannerLogUploadPathClick(vcl::TObject* Sender);
    void btnClearTapeScannerLogUploadPathClick(vcl::TObject* Sender);
    void btnBrowseProductInfoDownloadPathClick(vcl::TObject* Sender);
    void btnClearProductInfoDownloadPathClick(vcl::TObject* Sender);
    // The interlocks of the feature boxes: one handler, which looks up the sender's rule.
    void FeatureBoxClick(vcl::TObject* Sender);

    // ---- Module switches and option flags ----
    bool CreateDefaultModuleRegistry();
    bool LoadModuleRegistry();
    bool SaveModuleRegistry();

    // ---- Audit, visibility, folders ----
    // The lines of the changed items into the audit trail, newest on top; returns how many.
    int WriteAuditLines(const std::vector<setupaudit::Item>& items);
    void ShowCustomerOptions(int customer);
    // Sets a box without running its rules (the fill, and a rule's own changes).
    void Quietly(vcl::TCheckBox* box, bool checked);
    void ApplyPageAccessLevels();
    static AnsiString NormaliseFolderPath(const AnsiString& folder);

    // ---- The soft PLC's take-over of the collet and clamper flags ("QV") ----
    // A request that could not be sent stays pending, stored, until an OK or the next start
    // sends it.
    void MarkColletUpdatePending();
    bool ColletUpdatePending() const;
    // Sends a pending request; true when nothing is pending any more. A failure shows one box.
    bool SendPendingColletUpdate();

    // ---- Pages in files of their own ----
    // Takes the page over; only while the form is being made (CreatePages).
    void RegisterPage(std::unique_ptr<TModuleSetupPage> page);
    const std::vector<std::unique_ptr<TModuleSetupPage>>& Pages() const { return pages_; }

    // Runs in place of the main window's Exit once the settings are saved (tests).
    static std::function<void()> ExitHook;
    // The PLC link the switches go to (the main window's unless a test sets one).
    static TPCPLC* Link();

    static constexpr int kPageAuditOrder = 1000;
    static constexpr const char* kModulesKey = "Software\\KAVRON\\Modules";

    // The ARC bit's item text when the form last loaded it (the audit's Before).
    AnsiString ARCBitShown;

private:
    void CreatePages();
    void AddModuleRows(std::vector<vcl::design::Row<TfrmModuleSetupForm>>& rows);
    void AddSoftwareRows(std::vector<vcl::design::Row<TfrmModuleSetupForm>>& rows);
    void FillSoftware();
    bool CheckSoftwareFields(AnsiString& box, vcl::TTabSheet*& page,
                             vcl::TWinControl*& focus) const;
    void AddSoftwareAuditItems(std::vector<setupaudit::Item>& items, int& order) const;
    bool ApplySoftware();
    // OK's applying steps after the audit; false where a save stops the OK.
    bool ApplyAll();
    // The boxes whose owners may have refused a value, back from those owners.
    void ResetFromOwners();
    bool RefusedWhileRunning() const;
    // What OK stores, inside its hold; true once said saved (the caller closes the window).
    bool StoreAll();
    bool CheckFields(AnsiString& box, vcl::TTabSheet*& page, vcl::TWinControl*& focus) const;
    void BrowseFolder(const AnsiString& title, vcl::TEdit* edit);
    std::vector<std::unique_ptr<TModuleSetupPage>> pages_;
    bool building_ = true;
    int quiet_ = 0;
    bool colletPending_ = false;
};

extern TfrmModuleSetupForm* frmModuleSetupForm;

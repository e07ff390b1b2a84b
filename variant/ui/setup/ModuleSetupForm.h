#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/setup/SetupAudit.h"

#include <array>
#include <functional>
#include <vector>

class CBinSorter;
class CDetape;
class CFlexiBin;
class CModuleTimer;
class COtherRejectBinSorter;
class CPLCSeqResetButton;
class CPLCTimersDB;
class CQuelmMaster;
class TGlobalVariable;
class TPCPLC;
class TTestTCPIP;

// What the form reaches of other windows and objects; the program binds them, an unbound hook
// does nothing or answers its default (variant/ui/setup/ModuleSetupFormLinks.def).
struct TModuleSetupFormLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/setup/ModuleSetupFormLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The module setup window "Module Setup" of the variant program: which modules the handler has
// (HKEY_CURRENT_USER "Software\Kavron\Modules", whose values live only in the boxes: other
// windows read the boxes), the option flags they give DB1, and the software features with the
// rules that keep them consistent. Made once at start-up.
//
// Every activation reloads the boxes from their owners, so a change not saved is gone. OK is
// refused while the machine runs (a box, nothing written): applied then, the live links would
// take half of a configuration that only a restart completes. Stopped, OK writes one audit line
// per changed item first, then stores in order, says the program closes and closes it through
// the main window's Exit so the switches take effect at the next start. GUI thread only.
class TfrmModuleSetupForm : public vcl::TForm {
public:
    explicit TfrmModuleSetupForm(vcl::TComponent* owner);
    ~TfrmModuleSetupForm() override;

    vcl::TPanel* pnlBottom;
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;
    vcl::TPageControl* ctlPageCtrlModuleSetup;
    // In page order, "Tape Stations" (0) ... "Maintenance 4 (Optional)" (16).
    std::array<vcl::TTabSheet*, 17> Sheets{};

    // ---- Module switches (the modules key) ----
    std::array<vcl::TCheckBox*, 6> cbTS{};
    std::array<vcl::TCheckBox*, 6> cbActivateHiwinTapeMotor{};  // cbActivateHiwinTape#Motor
    vcl::TCheckBox* cbTapeMotoriseSealing;
    vcl::TRadioGroup* rgTapePitchType;
    vcl::TRadioGroup* rgTapePlacementType;
    std::array<vcl::TCheckBox*, 6> cbPreciser{};
    std::array<vcl::TCheckBox*, 4> cbTablePreciser{};
    std::array<vcl::TCheckBox*, 4> cbTurnerPreciser{};
    std::array<vcl::TCheckBox*, 4> cbTurner{};
    std::array<vcl::TCheckBox*, 4> cbTopTurner{};
    std::array<vcl::TCheckBox*, 4> cbMultiBin{};
    std::array<vcl::TEdit*, 4> edtMultiBin{};
    std::array<vcl::TCheckBox*, 6> cbTest{};
    vcl::TCheckBox *cbTestOS, *cbCalibration, *cbTestInputActiveHigh, *cbTestOutputActiveHigh,
        *cbTestEOTActiveHigh, *cbTestResultParallel, *cbTestParity, *cbTestResultMatching,
        *cbDualPolarity, *cbEnableRetest;
    std::array<vcl::TCheckBox*, 8> cbVision{};
    vcl::TCheckBox* cbVisionOrientation;
    std::array<vcl::TEdit*, 8> edtVision{};
    vcl::TCheckBox *cbTransferSt, *cbLinearMotor, *cbLaser, *cbBinSortA, *cbBinSortB,
        *cbTableClearBin;
    vcl::TRadioGroup* grpMachineType;
    vcl::TRadioGroup* grpMachineMode;
    vcl::TRadioGroup* rgMCResult;
    vcl::TCheckBox* chkboxActivateContinueLot;
    vcl::TCheckBox *cbDisableTurretA, *cbDisableTurretB;
    vcl::TGroupBox* grpTurretMaintenance;
    vcl::TCheckBox* chkboxErrorResetActivate;
    vcl::TEdit* edtErrorResetByte;
    vcl::TComboBox* cbErrorResetBit;
    vcl::TEdit* txtTimerSealing;

    // ---- Software ----
    vcl::TCheckBox *cbSoftwareOrvonet, *cbSoftwareOrvonetDebug, *cbSoftwareDualLotMgmt,
        *cbSoftwareQuelmMaster, *cbPreRunEndHandlerClear, *cbPreRunEndWtZNStartLot;
    vcl::TCheckBox *cbFlexiBinActivated, *cbRS232TestResultActivated, *cbFlexiBinSorterActivated,
        *cbPrintLocBin, *cbSmartBinActivated, *cbEOTOptions, *cbActivateTesterFullTcpFeature;
    vcl::TMaskEdit* meditBinFullReachThreshold;
    vcl::TCheckBox *cbPartialOrFullReelAbortFeature,
        *cbPartialOrFullReelAbortFeatureWithUnitIDInTape, *cbForceNewTapeReelScan,
        *cbQMBinSummaryReportFeature, *cbActivateDunmirFormat;

    // ---- Software 2 ----
    vcl::TCheckBox *cbActivateTapePocketIndexSignal, *cbActivateTapeLogFeature;
    vcl::TCheckBox* cbDetapeActivated;
    vcl::TMaskEdit *meditMinConsecutiveEmptyPocketBetweenSplice,
        *meditMaxConsecutiveEmptyPocketBetweenSplice;
    vcl::TCheckBox *cbTrolleyExchange, *cbOtherRejectOrSpecialBinFeature,
        *cbOtherRejectOrSpecialBinWtBinScanFeature;
    vcl::TCheckBox *cbActivateVisionRejectBinRetest, *cbActivatePurgeBinRetest,
        *cbActivateTestRejectBinRetest;
    vcl::TMaskEdit *meditVisionRejectBinRetestPercentageLimit, *meditVisionRejectBinRetestQtyLimit,
        *meditPurgeBinRetestPercentageLimit, *meditPurgeBinRetestQtyLimit,
        *meditTestRejectBinRetestPercentageLimit, *meditTestRejectBinRetestQtyLimit;
    vcl::TCheckBox* cbActivateReadMcCycleOrTestTimeFromDB98;
    vcl::TCheckBox* cbActivateAutoLoadHiwinTapeMotorTorqueLimitUponNewLot;
    vcl::TCheckBox* cbTapeStationReportActivation;
    vcl::TLabel* lblEmptyPocketRateThreshold;
    vcl::TMaskEdit* meditEmptyPocketRateThreshold;
    vcl::TEdit* editQMShareTapeDatalogPath;
    vcl::TButton *btnBrowseQMShareTapeDatalogPath, *btnClearQMShareTapeDatalogPath;

    TModuleSetupFormLinks Links;

    // The two tape switches of "Software 2", read by the main window's start and handed to the
    // result hand-over thread at the next start.
    bool ActivateTapePocketIndexSignal = false;
    bool ActivateTapeLogFeature = false;
    // Cleared by every activation, set by OK just before its closing message.
    bool SettingsSaved = false;
    // The item texts the choices showed when last loaded (the audit's Before).
    AnsiString PitchTypeShown, PlacementTypeShown, MCResultShown, MachineModeShown,
        MachineTypeShown, ErrorResetBitShown;

    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    // The rules the boxes enforce on each other: one handler, which looks up the sender's row.
    void RuleBoxClick(vcl::TObject* Sender);
    void btnBrowseQMShareTapeDatalogPathClick(vcl::TObject* Sender);
    void btnClearQMShareTapeDatalogPathClick(vcl::TObject* Sender);

    bool CreateDefaultModuleSettings();
    bool LoadModuleSettings();
    bool SaveModuleSettings();
    // "VisionDesc1" .. "VisionDesc8" of the modules key (a missing one written from its edit):
    // loaded once, at construction.
    bool LoadVisionDescriptions();
    bool SaveVisionDescriptions();
    // Every audited item from the controls and the values in force, in the audit's order.
    std::vector<setupaudit::Item> AuditItems() const;
    // The changed items' lines into the audit trail; returns how many.
    int AuditChanges();
    // The boxes into the PLC link's option flags (DB1 carries them at its next exchange).
    void ApplyTestStationFlags();
    void ApplyModuleFlags();

    static constexpr const char* kModulesKey = "Software\\Kavron\\Modules";

private:
    void FillFeatures();
    bool ApplyFeatures();
    bool MachineRunning() const;
    // The error-reset byte and the sealing time checked, then the error-reset push-button set;
    // false (with its box) stops OK before anything is stored.
    bool ApplyErrorReset();
    void ApplyTapeStations();
};

extern TfrmModuleSetupForm* frmModuleSetupForm;

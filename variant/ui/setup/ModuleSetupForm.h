#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/setup/ModuleSetupPages.h"
#include "ui/setup/SetupAudit.h"

#include <array>
#include <functional>
#include <memory>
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

#include "ui/setup/ModuleSetupMembers.h"

    // In page order, "Tape Stations" (0) ... "Maintenance 4 (Optional)" (16).
    std::array<vcl::TTabSheet*, 17> Sheets{};

    // ---- Module switches of this window only (the modules key) ----
    std::array<vcl::TCheckBox*, 6> cbActivateHiwinTapeMotor{};  // cbActivateHiwinTape#Motor
    std::array<vcl::TCheckBox*, 6> cbPreciser{};
    std::array<vcl::TCheckBox*, 4> cbTablePreciser{};
    std::array<vcl::TCheckBox*, 4> cbTurnerPreciser{};
    std::array<vcl::TCheckBox*, 4> cbTopTurner{};
    vcl::TCheckBox* cbTableClearBin;

    // ---- Software ----
    vcl::TCheckBox* cbActivateTesterFullTcpFeature;
    vcl::TCheckBox *cbPartialOrFullReelAbortFeatureWithUnitIDInTape, *cbForceNewTapeReelScan,
        *cbQMBinSummaryReportFeature, *cbActivateDunmirFormat;

    // ---- Software 2 ----
    vcl::TCheckBox *cbActivateTapePocketIndexSignal, *cbActivateTapeLogFeature;
    vcl::TCheckBox *cbTrolleyExchange, *cbOtherRejectOrSpecialBinFeature,
        *cbOtherRejectOrSpecialBinWtBinScanFeature;
    vcl::TCheckBox *cbActivateVisionRejectBinRetest, *cbActivatePurgeBinRetest;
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

    // The primary's pages on this window: the user PLC timers with their Change, the tape abort
    // settings with theirs on "Tape Stations", the collet and clamper pages stored by OK.
    std::unique_ptr<modulesetup::TModuleSetupCommonPages> CommonPages;

    TModuleSetupFormLinks Links;

    // The two tape switches of "Software 2", read by the main window's start and handed to the
    // result hand-over thread at the next start.
    bool ActivateTapePocketIndexSignal = false;
    bool ActivateTapeLogFeature = false;

    void FormActivate(vcl::TObject* Sender) override;
    // The rules the boxes enforce on each other: one handler, which looks up the sender's row.
    void RuleBoxClick(vcl::TObject* Sender);
    void btnBrowseQMShareTapeDatalogPathClick(vcl::TObject* Sender);
    void btnClearQMShareTapeDatalogPathClick(vcl::TObject* Sender);

    bool CreateDefaultModuleSettings();
    bool LoadModuleSettings();
    bool SaveModuleSettings();
    // The changed items' lines into the audit trail; returns how many.
    int AuditChanges();

    static constexpr const char* kModulesKey = "Software\\Kavron\\Modules";

private:
    void FillFeatures();
    bool ApplyFeatures();
    bool MachineRunning() const;
    // What OK stores, inside its hold; true once said saved (the caller closes the window).
    bool StoreAll();
    // The error-reset byte and the sealing time checked, then the error-reset push-button set;
    // false (with its box) stops OK before anything is stored.
    bool CheckNumberFields();
    void ApplyErrorReset();
    void ApplyTapeStations();
};

extern TfrmModuleSetupForm* frmModuleSetupForm;

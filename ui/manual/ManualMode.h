#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "core/BuildTraits.h"
#include "plc/ManualRequestTable.h"

#include <array>
#include <functional>
#include <span>
#include <vector>

class CStringTable;
class TGlobalVariable;
class TPCPLC;
class TPellax;
class CPLCTape;
class CPLCUserSettings;
class CPLCReadDB53;
class CProcessBarcode;
class CCounterLifeSpan;
class CPLCUnitIDCounter;
struct TCycleDisplay;
namespace vcl::design {
template <class F>
class Row;
}

// What the manual-mode window reaches beyond its own controls. Bound once by the program when
// every window exists (app/bindings/ManualModeBinding.cpp); tests bind their own. An empty entry is
// a neighbour that is not there: its step is skipped.
struct TManualModeLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/manual/ManualModeLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// One plain button of the window: a confirmation, then one manual request of the PLC link. The
// ~300 such buttons are one table (ManualButtons.cpp) walked by the design and by one handler.
struct TManualButton {
    enum class TAfter {
        None,
        ClearOSResult,    // the open/short result box becomes a blank
        SealingOn,        // the station's four sealing moves enabled
        SealingOff,       // and disabled
        LinearStepDown,   // only "Single Step Down" offered next
        LinearStepUp,     // only "Single Step Up" offered next
        StepperMotorsOn,  // "DC 24V Off" offered next
        StepperMotorsOff  // "DC 24V On" offered next
    };
    AnsiString Name;
    AnsiString Parent;  // its group
    AnsiString Caption;
    int Message;          // confirmation message number
    AnsiString Argument;  // put after the message, then " ?" (vision n, sealing n); "" none
    AnsiString BoxCaption;
    TManualRequestId Request;
    std::array<int, 4> Bounds;
    int Gate = 0;                 // minimum level, refused with message 1004; 0 none
    AnsiString GateCaption{};     // caption of that refusal
    bool RequireStopped = false;  // refused with message 2104 while the machine runs
    TAfter After = TAfter::None;
    int Station = 0;
};

// A group box of the window's pages: name, sheet, caption, bounds.
struct TManualGroup {
    AnsiString Name, Parent, Caption;
    std::array<int, 4> Bounds;
};

// A page of the window, in page order.
struct TManualSheet {
    const char* Name;
    const char* Caption;
};
std::span<const TManualSheet> ManualSheets();

const std::vector<TManualButton>& ManualButtons();
const std::vector<TManualGroup>& ManualGroups();
// The row of a button name; null for a name not in the table.
const TManualButton* FindManualButton(const AnsiString& name);

// The manual-mode window: drives each station of the handler by hand through the PLC link,
// references the motors (the IXE tape-motor controller through VComIXE), holds the PC
// interlock and switches calibration and GRR modes. Created once at start-up, minimised; closing
// it minimises it again.
class TfrmManualMode : public vcl::TForm {
public:
    explicit TfrmManualMode(vcl::TComponent* owner);
    ~TfrmManualMode() override;

    TManualModeLinks Links;
    // Takes the links and what the window takes from the settings (the IXE port, the Parallel
    // button's caption).
    void BindLinks(const TManualModeLinks& links);
    // Paints the cycle's indicators from Links.CycleDisplay (the timer's duty).
    void ShowCycleDisplay();
    // What each program's window takes at once from its links.
    void BindOwn();

    vcl::TPanel* pnlTop;
    vcl::TButton* btnClose;
    vcl::TPageControl* ctlPageCtlManualMode;
    TPellax* VComIXE;

    // Reference page.
    vcl::TButton *btnReference, *btnReferenceWithoutTurntable, *btnReferenceTS;
    vcl::TCheckBox *chkSoftPLC, *chkPLCActivity, *chkMachineStop, *chkErrorUpdated, *chkQtyUpdated,
        *chkManExe;
    vcl::TLabel *lblStaticActivity, *lblLastErrCode, *lblCycleTime, *lblCycleTimeInfo;
    vcl::TButton *btnRefStop, *btnRefReady, *btnClrErrFlag;
    // Not the design's: the repaint of the cycle's indicators from its display state.
    vcl::TTimer* tmrCycleDisplay;
    vcl::TCheckBox* cbSlowMotionIndex;
    std::array<vcl::TCheckBox*, 6> cbEmptyIndexTest;
    // Test Stations page.
    vcl::TEdit* txtOSTestResult;
    std::array<vcl::TPanel*, 6> PnlManualMCNoClamper;
    vcl::TButton* btnCalibrate;
    vcl::TStaticText* stxTesttime;
    vcl::TButton* btParallelDisable;
    vcl::TMaskEdit *meditTestGRRQty, *meditTestGRRCycle;
    vcl::TButton* btnTestGRR;
    // Turntable and Bin Sorter pages.
    vcl::TButton *btnInitializePosition, *btnManualBinSorterActivate;
    vcl::TComboBox *cmbClampNoInit, *cmbBinSorterBinNumber;
    // Tape pages (stations 1 to 6).
    std::array<vcl::TButton*, 6> btnTapeNewReel, btnOnTS, btnOffTS, btnStopScan;
    // Command page.
    vcl::TEdit *txtStrCommand, *txtIntCommand;
    vcl::TButton* btnCommand;
    vcl::TRichEdit* txtRichEditPCPLC;
    // Others page.
    vcl::TButton *btnSM24VOn, *btnSM24VOff, *btnManualOnOffLaser;
    // Vision page.
    vcl::TButton* btnGRR;
    std::array<vcl::TLabel*, 8> lblVision;

    // Lifespan counter limit and unit-ID counter pages (ManualModeLifespan.cpp).
    vcl::TCheckBox *chkActivateLifeSpanCounter, *chkLifeSpanActivationStatus;
    vcl::TEdit *meditSetLimitPasswordLevel, *meditResetErrorPasswordLevel;
    std::array<vcl::TEdit*, 8> meditTestProbeCounterLimit;
    std::array<vcl::TEdit*, 4> meditSorterChuteCounterLimit;
    std::array<vcl::TEdit*, build::kManualOtherCounters> meditOtherLifeSpanCounterLimit;
    std::array<vcl::TLabel*, 20> meditOtherLifeSpanLimitLabel, meditOtherLifeSpanCounterLabel;
    vcl::TButton *btnChangeCounterLimit, *btnRefreshReadUnitIDCounter;
    vcl::TCheckBox* chkActivateUnitIDCounter;
    std::array<vcl::TEdit*, 6> txtUnitID;  // side A DB201, DB211, DB221, then side B
    void LoadLifeSpanLimitLabels();
    void SaveLifeSpanLimitLabels();
    // The page's values, each limit an unsigned 32-bit number and each level 0 to 10, all checked
    // before anything is compared; false, with a box naming the first bad box, when one is not.
    struct TLimitPage {
        bool Activated = false;
        int SetLevel = 0, ResetLevel = 0;
        std::array<uint32_t, 12 + build::kManualOtherCounters> Limits{};  // probes, chutes, others
    };
    bool ReadLimitPage(TLimitPage& page);
    // One audit line per item that differs from what the system holds; stores nothing.
    void AuditLifeSpanLimitChanges(const TLimitPage& page);
    void FillLifeSpanPages();
    void btnChangeCounterLimitClick(vcl::TObject* Sender);
    void chkActivateUnitIDCounterClick(vcl::TObject* Sender);
    void btnRefreshReadUnitIDCounterClick(vcl::TObject* Sender);
    // The six unit-ID boxes from a fresh read of the three blocks.
    void ShowUnitIDCounters(CPLCUnitIDCounter& counters);

    // Lifespan counter pages: the current and accumulated box of every counter.
    std::array<vcl::TEdit*, 8> txtTestProbe, txtActualTestProbeCounter;
    std::array<vcl::TEdit*, 4> txtSorter, txtActualSorterChuteCounter;  // A1, A2, B1, B2
    std::array<vcl::TEdit*, build::kManualOtherCounters> txtOtherLifeSpanCounter,
        txtActualOtherLifeSpanCounter;
    vcl::TButton *btnRefreshReadCounter, *Button1;
    void btnRefreshReadCounterClick(vcl::TObject* Sender);
    void Button1Click(vcl::TObject* Sender);
    void ctlTabLifeSpanCounterEnter(vcl::TObject* Sender);
    // The double click on any current box: resets that one counter after a confirmation.
    void txtLifeSpanCounterDblClick(vcl::TObject* Sender);
    // The 32 current boxes in the order the zeroing walks them: probes, chutes, others.
    vcl::TEdit* CurrentCounterBox(size_t i) const;
    // Zeroes current counter i in DB18 while the feature is on; false when the soft PLC refused it
    // (its box told).
    bool ZeroCounter(size_t i);
    // The master timer's lifespan duties while the feature is on: the pages' boxes refreshed
    // (the block saved either way), then each counter past its non-zero limit posted once and
    // its current box turned red.
    void RefreshLifeSpanCounters();
    void CheckLifeSpanLimits();

    // What only this program's window has (the variant's file of this path: its lifespan pages).
#include "ui/manual/ManualModeOwn.h"

    // State kept for the run, not persisted.
    AnsiString RegistryKey = "Software\\KAVRON\\ManualMode";
    AnsiString LifeSpanLabelsKey = "\\Software\\Velmarke\\Kavron\\LifeSpanLabels";
    bool CalibrationActive = false;
    bool VisionGRRActive = false;
    bool TestGRRActive = false;
    int BinSorterBinNumber = 1;

    // A control of the window by design name (plain buttons have no member).
    vcl::TControl* Control(const AnsiString& name) const;

    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormResize(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormHide(vcl::TObject* Sender) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    void cbSlowMotionIndexClick(vcl::TObject* Sender);
    void btParallelDisableClick(vcl::TObject* Sender);
    bool CreateRegistryKey();
    bool LoadSettings();
    bool SaveSettings();
    // The main window's refreshers (its master timer).
    void UpdateTestStationControls();
    void UpdateModuleControls();
    void UpdateTestClamperStatus();

    // The one handler of every plain button.
    void ManualButtonClick(vcl::TObject* Sender);

    // Reference, test, turntable, bin sorter and command pages.
    void btnReferenceClick(vcl::TObject* Sender);
    void btnReferenceWithoutTurntableClick(vcl::TObject* Sender);
    void btnReferenceTSClick(vcl::TObject* Sender);
    void btnRefStopClick(vcl::TObject* Sender);
    void btnRefReadyClick(vcl::TObject* Sender);
    void btnClrErrFlagClick(vcl::TObject* Sender);
    void btnCalibrateClick(vcl::TObject* Sender);
    void btnGRRClick(vcl::TObject* Sender);
    void btnTestGRRClick(vcl::TObject* Sender);
    void btnInitializePositionClick(vcl::TObject* Sender);
    void cmbBinSorterBinNumberClick(vcl::TObject* Sender);
    void cmbBinSorterBinNumberExit(vcl::TObject* Sender);
    void btnManualBinSorterActivateClick(vcl::TObject* Sender);
    void btnCommandClick(vcl::TObject* Sender);
    void btnManualOnOffLaserClick(vcl::TObject* Sender);

    // Tape pages: reel abort and scanner reset; the station is the digit in the sender's name.
    void btnTapeNewReelClick(vcl::TObject* Sender);
    void btnStopScanClick(vcl::TObject* Sender);
    void btnOnTSClick(vcl::TObject* Sender);
    void btnOffTSClick(vcl::TObject* Sender);
    void AbortReel(int station);
    void StopScan(int station);

    // The IXE tape-motor controller (ManualModeIXE.cpp).
    bool OpenIXEPort();
    void PurgeIXEPort();
    bool SetIXERemote();
    bool SendIXECommand(const AnsiString& command, int frameLength, int limit);
    bool PowerOnIXEStation(const AnsiString& enableCommand, int statusOffset,
                           const AnsiString& homeCommand, const AnsiString& pitchCommand);
    bool RunIXEReferenceSequence();
    void SwitchOnTS(int station);
    void SwitchOffTS(int station);
    // Frames written to the IXE controller so far (a test's view of the exchange).
    unsigned long IXEFramesSent() const { return ixeFrames_; }

private:
    void BuildDesign();
    AnsiString shownOSTestResult_;  // the cycle's last open/short text painted
    void LifespanRows(std::vector<vcl::design::Row<TfrmManualMode>>& rows);
    bool OpenOwnKey(int failure, const AnsiString& caption);
    bool fillingUnitID_ = false;  // a refresh of the box, not the operator's click
    // The unit-ID check box as the counter object has it, without running its click handler.
    void ShowUnitIDActivation();
    bool LoggedInWith(int level) const;
    // The window stays on screen across a log-out (until its next resize): a press that drives
    // the machine asks the window's level of the one pressing now; false, after the box, when
    // that user may not.
    bool MayDriveNow(const AnsiString& caption) const;
    // The same for a press that changes settings behind a level of their own (the lifespan
    // limits): false, after a box naming that level, when the one pressing now has it not.
    bool MayChangeAt(int level, const AnsiString& caption) const;
    int Box(const AnsiString& text, const AnsiString& caption, int flags = 0) const;
    bool Confirm(const AnsiString& text, const AnsiString& caption) const;
    AnsiString Msg(int n) const;
    bool StationActivated(int station) const;
    bool ReadIXEInputs(unsigned char (&inputs)[20]);
    bool PulseOutput16(int bit, bool on, const AnsiString& readFailure,
                       const AnsiString& writeFailure);
    void ApplyStationRule(bool fitted, vcl::TControl* group,
                          std::initializer_list<vcl::TControl*> controls, bool wholeGroup);
    void AfterManualButton(const TManualButton& b);
    void SetEnabled(const AnsiString& name, bool on);

    unsigned long ixeFrames_ = 0;
};

extern TfrmManualMode* frmManualMode;

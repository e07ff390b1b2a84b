#pragma once
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include "links/scan/CommHandheldScanner.h"
#include "station/Station.h"
#include "ui/main/MainFormBinScans.h"
#include "ui/main/MainFormDevices.h"
#include "ui/main/PlcInitialisation.h"
#include "ui/main/TapePanelSteps.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CBase;
class CBinSlip;
class CSqlServerManager;
class CColletOrClamperActivation;
class CLogStrings;
class CPLCHYBDB;
class CPLCLinkSettings;
class CPLCReadDB53;
class CPLCTape;
class CPLCTimersDB;
class CPLCUserSettings;
class CPLCUnitIDCounter;
class CPLCUserTimers;
class CQuelmMaster;
class CReportParser;
class CReportVariableLists;
class CRetest;
class CStringTable;
class ITapeStationScanners;
class TGlobalVariable;
class TPCPLC;
class TStringList;
class TThreadMain;
namespace win {
struct ProcessEntry;
}
struct TCycleDisplay;
struct TMainThreadHost;

// The processes the soft-PLC core assignment places: the soft PLC's instances that get real-time
// priority (Chosen the last of them, the one with the most threads) and the others it runs at
// normal priority (the other instances and this program).
struct TSoftPlcGroups {
    std::vector<int> SoftPlc;
    std::vector<int> Others;
    int Chosen = 0;
};

// The main window: the MDI frame of the operator station, created first of all forms. Its
// creation builds the process-wide objects every other window reaches through frmMainForm: the
// message table (in the constructor, so that it is in place before any settings group reports a
// failure), then in FormCreate the settings object with its start-up load and the PLC link, and
// the PLC parameter blocks, which send their stored values to the soft PLC. FormDestroy frees
// them.
//
// Its first showing opens the enabled devices, starts the worker thread of the machine cycle and
// releases the result hand-over thread; FormDestroy ends the worker before it frees anything the
// thread uses. Closing needs a user of the Exit command's level. The one-second master timer keeps
// the status bar, the delayed soft-PLC initialisation, the access rules and the automatic log-off
// going (MainFormTimer.cpp); access levels and the default operator account are in
// MainFormAccess.cpp, the small services other windows call in MainFormServices.cpp.
class TfrmMainForm : public vcl::TForm, public TMainServices {
public:
    // The station's view of this window (station/Station.h).
    AnsiString StaffIDText() const override;
    AnsiString OperatorText() const override;
    vcl::TMainMenu* MainMenu() const override { return mnuMainMenu; }
    vcl::TMenuItem* TesterOnlineItem() const override { return mnuTesterOnline; }
    vcl::TMenuItem* SystemPasswordItem() const override { return mnuSystemPassword; }
    void RearrangeChildren() override;
    void CloseMainWindow() override { Close(); }
    vcl::TStaticText* TapeText(TTapeText text, std::size_t index) const override;
    vcl::TPanel* TapePanel(std::size_t index) const override { return pnlTape[index]; }
    vcl::TLabel* LifespanSlot(std::size_t index) const override
    {
        return index < lblLifespanCriteria.size() ? lblLifespanCriteria[index] : nullptr;
    }
    TCommHandheldScanner* HandheldScannerLink() const override { return HandheldScanner.get(); }
    void SetMachineIdentity(const AnsiString& machineId, const AnsiString& version) override;

    explicit TfrmMainForm(vcl::TComponent* owner);
    ~TfrmMainForm() override;

    // Each value that exists is read, a missing one is written from the member; false on a
    // registry failure (the members read so far keep what was read).
    bool ReadMachineRegistry() override;
    bool WriteMachineRegistry() override;

    // The items of the main menu the child windows consult so far: the Special menu's "&Tester"
    // (its tag is the least level of the tester window) and the Window menu's "&Cascade" and
    // "&Tile" (their ticks say how a child's resize re-arranges the children). The other items
    // come with the main window's commands.
    vcl::TMainMenu* mnuMainMenu;
    vcl::TMenuItem* mnuSpecial;
    vcl::TMenuItem* mnuTesterOnline;
    vcl::TMenuItem* mnuWindow;
    vcl::TMenuItem* mnuCascade;
    vcl::TMenuItem* mnuTile;

    // Designed disabled, 1000 ms; the start enables it just before the message loop.
    vcl::TTimer* sysMasterTimer;
    // Set by the start just before it enables sysMasterTimer; never cleared.
    bool MasterTimerArmed = false;
    bool PlcInitPending = true;        // the delayed PLC initialisation has not succeeded yet
    int PlcInitCountdown = 0;          // master-timer ticks left before it
    TPlcInitProgress PlcInitProgress;  // its sends still owed
    bool Closing = false;              // set when destruction begins

    // The user panel: the last lot as the settings hold it.
    vcl::TPanel* pnlUser;
    vcl::TLabel* txtLotNo;
    vcl::TLabel* txtStaffID;
    vcl::TLabel* txtTimeStamp;
    vcl::TLabel* txtProduct;

    // The lower strip and its six tape-station panels, hidden until the machine-data setup
    // shows a station's.
    vcl::TPanel* Panel1;
#include "ui/main/TapePanelMembers.h"

    // What the cycle reaches: the main window's own blocks and the tester form's bin and lot
    // model and tester links (frmTester, when it exists). Built in one place by the composition
    // root, app/bindings/MainThreadBinding.cpp, which says which thread runs each part.
    TMainThreadHost MainThreadHost();
    // What a main window is bound to, set by the composition root (app/bindings) before the first
    // is made: its device table (taken at construction) and the cycle's host (taken when the
    // cycle starts). Unset, both are empty, so each step reaches nothing.
    static std::function<TMainFormDevices()> ProgramDevices;
    static std::function<TMainThreadHost(TfrmMainForm&)> ProgramMainThreadHost;
    void StartMainThread();
    // Ends the thread and waits for it, serving its synchronised calls meanwhile.
    void StopMainThread();

    // ---- Run controls and tape-station panels (MainFormRunButtons.cpp, MainFormTapePanels.cpp)
    // The input-feeding panel and the run panel beside the six station panels, and the three
    // machine buttons of the upper strip. The handlers only set requests of the PLC link (its
    // next DB1 exchange carries them) or call its reference and end-lot requests; the worker
    // thread's STOP and RUN displays give the run buttons back.
    vcl::TPanel* pnlTape7;
    vcl::TBitBtn* btnBowlStop;
    vcl::TLabel* labelBowlStatus;  // "RUN" or "STOP": the only record of InputFeedingStop
    vcl::TPanel* pnlTape8;
    vcl::TBitBtn* btnCycleRun;  // Tag: 0 idle, 1 to 3 while a request waits for its STOP displays
    vcl::TBitBtn* btnStopRun;
    vcl::TBitBtn* btnAutoRun;  // Tag as btnCycleRun
    vcl::TBitBtn* btnEndLot;
    vcl::TLabel* labelMachineStatus;
    vcl::TPanel* pnlProdInfo;
    vcl::TBitBtn* btnServoRef;
    vcl::TBitBtn* btnStepperRef;
    vcl::TBitBtn* btnResetError;  // disabled at start; the error window enables it when shown
    // End Lot was pressed while the high-yield block, or the machine data, forces a lot abort;
    // the confirmed stepper reference clears both.
    bool HybAbortLotEnded = false;
    bool ReelRemovalAbortLotEnded = false;

    void btnBowlStopClick(vcl::TObject* Sender);
    void btnCycleRunClick(vcl::TObject* Sender);
    void btnStopRunClick(vcl::TObject* Sender);
    void btnAutoRunClick(vcl::TObject* Sender);
    void btnEndLotClick(vcl::TObject* Sender);
    void btnServoRefClick(vcl::TObject* Sender);
    void btnStepperRefClick(vcl::TObject* Sender);
    void btnResetErrorClick(vcl::TObject* Sender);
    // The start chain of Auto Run (autoRun) or Cycle Run: true when every check passed; the
    // first that fails has reported itself. It requests nothing.
    bool RunAllowed(bool autoRun);
    // Running and ending a lot: lot management's permission, else the host file link's (side 1,
    // or either side on the twin machine).
    bool LotAllowsRun() const;
    // The error window's postings the run controls make, in one place. Each is kept in
    // LastRunReport; a stop posting also raises the stop and alarm requests.
    enum class TRunReport { LifespanStop, ProgramError, TcpIpError };
    void PostRunReport(TRunReport kind, const AnsiString& text);
    AnsiString LastRunReport;

    // The station readers and reel-label processes, given by the scanner window; none: every
    // reader counts as closed. Not owned.
    ITapeStationScanners* TapeStationScanners = nullptr;
#define KV_TAPE_STATION_HANDLERS(N)                                                      \
    void btnTape##N##Click(vcl::TObject*) { ManualTapeScan(N); }                         \
    void lblTapeLengthTS##N##DblClick(vcl::TObject*) { EnterTapeLength(N, false); }      \
    void lblCTBalQtyTS##N##DblClick(vcl::TObject*) { EnterTapeLength(N, true); }         \
    void lblTape##N##GroupMouseMove(vcl::TObject*, vcl::TShiftState, int, int)           \
    {                                                                                    \
        ShowExpectedGroupHint(N);                                                        \
    }                                                                                    \
    void LayoutTapeStation##N##PocketAndOrientation() { LayoutPocketAndOrientation(N); } \
    void LayoutTapeStation##N##OrientationOnly() { LayoutOrientationOnly(N); }
    KV_TAPE_STATION_HANDLERS(1)
    KV_TAPE_STATION_HANDLERS(2)
    KV_TAPE_STATION_HANDLERS(3)
    KV_TAPE_STATION_HANDLERS(4)
    KV_TAPE_STATION_HANDLERS(5)
    KV_TAPE_STATION_HANDLERS(6)
#undef KV_TAPE_STATION_HANDLERS
    void SetTallRunButtonLayout();
    // What the per-station handlers above do for station 1 to 6.
    void ManualTapeScan(int station);
    // The station's fixed scanner is activated ("ActivateScanner<n>") and its reader, Microscan
    // or Honeywell by "TapeScannerType", has its port open.
    bool TapeScannerReady(int station) const;
    void EnterTapeLength(int station, bool coverTape);
    void ShowExpectedGroupHint(int station);
    void LayoutPocketAndOrientation(int station) override;
    void LayoutOrientationOnly(int station) override;
    // The first station (1 to 6) whose panel shows red, 0 for none.
    int FirstRedTapePanel() const;
    // Binds the run controls to the worker thread's STOP and RUN displays.
    void BindRunControls();
    // The PLC link's host: the settings object's values, and this window's red tape panels and
    // machine type.
    std::unique_ptr<CPLCLinkSettings> MakePLCLinkHost() const;

    void FormCreate(vcl::TObject* Sender) override;
    void FormShow(vcl::TObject* Sender) override;
    void FormResize(vcl::TObject* Sender) override;
    // Every paint restarts the wait of the delayed PLC initialisation.
    void FormPaint(vcl::TObject* Sender);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void sysMasterTimerTimer(vcl::TObject* Sender);
    // The first showing's hand-over start: the hand-over thread's switches, DB52.DBX158.3, the
    // release of HandoverHold and the data-logger monitors. Once only.
    void StartHandOver();
    // Steps 5 and 6 of the first showing: testers 1 to 6 and the unit-ID tester, each when it is
    // in use; a failure raised out of an open is shown in a box.
    void OpenTesterPorts();

    // ---- Start-up, shut-down, master timer, access levels and services ----
    // Joined into the mode panel of the status bar; filled by the tester window and the lot start.
    AnsiString StatusModeText1, StatusModeText2, StatusModeText3;
    std::int16_t AutoLogOffRemaining = 0;  // seconds before the automatic log-off
    int LastCursorX = 0, LastCursorY = 0;  // the pointer as the automatic log-off last saw it
    std::uint32_t OtherProcessAffinityMask = 0, SoftPlcAffinityMask = 0;
    // The devices and windows the first showing opens and shows; bound to the program's windows
    // by the constructor, replaceable by tests.
    TMainFormDevices Devices;
    // Where the pointer is; the screen's by default.
    std::function<vcl::TPoint()> ReadCursorPos;
    // The processors of the machine; the system's by default.
    std::function<int()> ReadProcessorCount;
    // Gives one process its priority class (real-time or normal) and processors; the system's
    // when empty.
    std::function<void(int pid, bool realtime, std::uint32_t mask)> PlaceProcess;

    // The report log sink "MACHINEREPORT" and its lines (newest first, kept in memory only).
    std::unique_ptr<TStringList> ReportLogLines;
    std::unique_ptr<CLogStrings> ReportLogSink;
    // The end-of-lot summary templates' variables and their parser (MainFormReports.cpp).
    std::unique_ptr<CReportVariableLists> ReportVariables;

    // The status bars: program messages, rates and mode; the TCP and QM-host links.
    vcl::TStatusBar* barMainStatusBar;
    vcl::TStatusBar* barMainStatusBar2;
    // The link bar's panel colours as last drawn (a state that says nothing keeps the colour).
    std::array<vcl::TColor, 5> LinkPanelColour{};
    // The user panel's operator name, log-off countdown and lifespan criteria.
    vcl::TLabel* lblOperator;
    vcl::TLabel* lblAutoLogOffRemainingSecond;
    std::array<vcl::TLabel*, 3> lblLifespanCriteria;

    // Access levels (MainFormAccess.cpp).
    void ApplyAccessLevel() override;
    void EnsureDefaultUser(const AnsiString& staffId, const AnsiString& name, std::int16_t level,
                           const AnsiString& password);
    bool InsertUserAccount(const AnsiString& staffId, const AnsiString& name, std::int16_t level,
                           const AnsiString& password);
    void LoginAs(const AnsiString& staffId);
    // The login dialog's links: this window's customer number, System Password level, login
    // state and access rights.
    static void BindLoginDialog();
    // The login state in one step: the settings' PasswordOk (logged in), AccessLevel and StaffID,
    // and the user panel's staff ID and operator name, which every change-audit line quotes.
    void SetLoginState(bool loggedIn, std::int16_t level, const AnsiString& staffId,
                       const AnsiString& name) override;
    // The command buttons of the two tool strips (MainFormLoginButtons.cpp), each calling its
    // menu item's handler: the production strip after the references, the system strip below.
    vcl::TPanel* pnlSystem;
    vcl::TBitBtn *btnPassword, *btnStartLot, *btnManualMode, *btnMachineSetup, *btnBinSorter,
        *btnTester, *btnBarcode, *btnErrMsgHistory, *btnDetape;
    vcl::TBitBtn *btnProductDirectory, *btnBinDef, *btnReelType, *btnShiftSetup, *btnLotControl,
        *btnEditErrMsg, *btnSysSetup, *btnSysPwdSetup, *btnExit;
    void BuildToolButtons();
    void ApplyMenuItemAccessLevels() override;
    // The default operator's password as stored: a salted hash. A missing setting is created from
    // the built-in default, a value left in the clear is replaced by its hash.
    AnsiString DefaultOperatorPasswordHash();

    // Services (MainFormServices.cpp).
    std::int16_t CheckNetworkAlive() override;
    static bool StartsWithBackslash(const AnsiString& text);
    void SetMachineLogFolder(const AnsiString& folder);
    void SetSpcLogFolder(const AnsiString& folder);
    void SetHybMappingLogFolder(const AnsiString& folder);
    void SetPusherDownDegLogFolder(const AnsiString& folder);
    void SetLifespanLogFolder(const AnsiString& folder);
    void WriteRtfLog(const AnsiString& folder, const AnsiString& text) override;
    void CancelPrerun() override;
    void ManualGUIStatus();
    int GetProcessorCount() override;
    std::uint32_t AssignSoftPlcCores(const AnsiString& exeName);
    // In list order, an instance of exeName with more threads than every instance before it joins
    // the soft PLC; selfPid is this program.
    static TSoftPlcGroups SplitSoftPlcProcesses(const std::vector<win::ProcessEntry>& processes,
                                                const AnsiString& exeName, int selfPid);
    void ComputeCoreMasks();
    // Draws panel 0 to 4 of barMainStatusBar2 from the links' states.
    void barMainStatusBar2DrawPanel(vcl::TStatusBar* StatusBar, int Panel);
    void RefreshMachineIdentity();
    // Panel 1 of barMainStatusBar: messages and hints.
    void SetProgramMessage(const AnsiString& text);
    // ---- Menus and their commands (MainFormMenus.cpp) ----
    // The main menu as designed; a menu item's Tag is the least access level of its command.
    vcl::TMenuItem *mnuFile, *mnuStartLot, *mnuAlert, *mnuLine1, *mnuPassword, *mnuLogout,
        *mnuLine2, *mnuNew, *mnuOpen, *mnuSave, *mnuSaveAs, *mnuPrint, *mnuPrintSetup, *mnuLine3,
        *mnuExit;
    vcl::TMenuItem *mnuEdit, *mnuProductDirectory, *mnuBinDef, *mnuReelSetup, *mnuLine4,
        *mnuShiftSetup, *mnuLotControl, *mnuLine5, *mnuErrorMsgSetup, *mnuLine6, *mnuSystemSetup,
        *mnuSystemPassword, *mnuSystemAccessLevelSetup, *mnuLine7, *mnuModuleSetup,
        *mnuAliasMapping, *mnuUserPLCSettings, *mnuCodeTable, *mnuOtherRejectBinMap,
        *mnuVisionRejectBinMap, *mnuMultiBinSetup, *mnuBinSlipReprint, *mnuLifespanCounter;
    vcl::TMenuItem *mnuRun, *mnuRunMES, *mnuRunIPCOMM, *mnuRunQDrive;
    vcl::TMenuItem *mnuTesterOnlineDiagnostic, *mnuTestBinSummaryLog, *mnuScannerOnline,
        *mnuVisionOnline, *mnuVisionOnlineDiagnostic, *mnuVisionBinSummaryLog, *mnuLine8,
        *mnuMachineSetup, *mnuManualMode, *mnuBinSorterQty, *mnuErrorHistory, *mnuPLCIOMonitor,
        *mnuFlexiBinSorterMap;
    vcl::TMenuItem *mnuHelp, *mnuContents, *mnuSearchforHelpOn, *mnuHowtoUseHelp, *mnuAbout;
    // Tiling of the child windows: horizontal until the Tile command makes it vertical.
    bool TileVertical = false;
    // Panel 1 of the status bar (barMainStatusBar, once the frame has one): the command under
    // way, a single blank when done. The last text is kept here too.
    AnsiString CommandStatus;
    void SetCommandStatus(const AnsiString& text) override;
    void ShowLotIdentity() override;
    // A user is logged in and the level reaches `level`.
    bool CommandAllowed(int level) const;
    // Closes every child window that is not minimised.
    void CloseOpenChildren();
    void TileChildren();
    void mnuStartLotClick(vcl::TObject* Sender);
    void mnuAlertClick(vcl::TObject* Sender);
    void mnuPasswordClick(vcl::TObject* Sender);
    void mnuLogoutClick(vcl::TObject* Sender);
    void mnuExitClick(vcl::TObject* Sender) override;
    void mnuProductDirectoryClick(vcl::TObject* Sender);
    void mnuBinDefClick(vcl::TObject* Sender);
    void mnuReelSetupClick(vcl::TObject* Sender);
    void mnuShiftSetupClick(vcl::TObject* Sender);
    void mnuLotControlClick(vcl::TObject* Sender);
    void mnuErrorMsgSetupClick(vcl::TObject* Sender);
    void mnuSystemSetupClick(vcl::TObject* Sender);
    void mnuSystemPasswordClick(vcl::TObject* Sender);
    void mnuSystemAccessLevelSetupClick(vcl::TObject* Sender);
    void mnuModuleSetupClick(vcl::TObject* Sender);
    void mnuAliasMappingClick(vcl::TObject* Sender);
    void mnuLifespanCounterClick(vcl::TObject* Sender);
    void mnuUserPLCSettingsClick(vcl::TObject* Sender);
    void mnuCodeTableClick(vcl::TObject* Sender);
    void mnuOtherRejectBinMapClick(vcl::TObject* Sender);
    void mnuVisionRejectBinMapClick(vcl::TObject* Sender);
    void mnuMultiBinSetupClick(vcl::TObject* Sender);
    void mnuBinSlipReprintClick(vcl::TObject* Sender);
    void mnuRunMESClick(vcl::TObject* Sender);
    void btnApp2Click(vcl::TObject* Sender);
    void btnApp3Click(vcl::TObject* Sender);
    void mnuTesterOnlineClick(vcl::TObject* Sender);
    void mnuTesterOnlineDiagnosticClick(vcl::TObject* Sender);
    void mnuTestBinSummaryLogClick(vcl::TObject* Sender);
    void mnuScannerOnlineClick(vcl::TObject* Sender);
    void mnuVisionOnlineClick(vcl::TObject* Sender);
    void mnuVisionOnlineDiagnosticClick(vcl::TObject* Sender);
    void mnuVisionBinSummaryLogClick(vcl::TObject* Sender);
    void mnuMachineSetupClick(vcl::TObject* Sender);
    void btnDetapeClick(vcl::TObject* Sender);
    void mnuManualModeClick(vcl::TObject* Sender);
    void btnManualModeClick(vcl::TObject* Sender);
    void mnuBinSorterQtyClick(vcl::TObject* Sender);
    void mnuErrorHistoryClick(vcl::TObject* Sender);
    void mnuPLCIOMonitorClick(vcl::TObject* Sender);
    void mnuFlexiBinSorterMapClick(vcl::TObject* Sender);
    void lblLifespanCriteriaClick(vcl::TObject* Sender);
    void mnuCascadeClick(vcl::TObject* Sender);
    void mnuTileClick(vcl::TObject* Sender);
    void mnuAboutClick(vcl::TObject* Sender);

    // ---- Handheld bin scanner and bin-container labels (MainFormBinScans.cpp) ----
    std::unique_ptr<TCommHandheldScanner> HandheldScanner;
    TBinScanLinks BinScanLinks;  // what the scans reach; bound by BindBinScans
    void BindBinScans();
    void HandheldScannerBinBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinBBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinHBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinRABarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinVBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void HandheldScannerBinMBarcodeRcv(vcl::TObject* Sender, AnsiString vString);
    void ScanBinLabel(const AnsiString& text);
    void ScanBinLabelDrawerB(const AnsiString& text);
    void ScanBinWhileRunning(const AnsiString& text);
    void ScanBinWhileRunningDrawerB(const AnsiString& text);
    void ScanOtherRejectBinLabel(const AnsiString& text);
    void ScanVisionRejectBinLabel(const AnsiString& text);
    void ScanHighYieldContainerLabel(const AnsiString& text);

    // ---- Bin slips (MainFormBinSlip.cpp) ----
    // Designed disabled, 1000 ms: the wait for the tester's bin grouping after the unit count.
    vcl::TTimer* binSlipTimer;
    void binSlipTimerTimer(vcl::TObject* Sender);
    // "ActivateBinSlip" of the bin-slip object.
    bool BinSlipActive() const;
    void EnableBinSlipTimer(bool on) override;
    bool BinSlipTimerEnabled() const override;
    // The five bin-slip scans, in place of the label scans while the bin slip is active.
    void ScanBinSlip(const AnsiString& text);
    void ScanBinSlipDrawerB(const AnsiString& text);
    void ScanHighYieldContainerBinSlip(const AnsiString& text);
    void ScanOtherRejectBinSlip(const AnsiString& text);
    void ScanVisionRejectBinSlip(const AnsiString& text);
    // The last-scan panel, then the slip's reprint record and the reprint window's refresh.
    void ShowPrintedBinSlip(const AnsiString& grouping1, const AnsiString& qty,
                            const AnsiString& printFile, const AnsiString& label);
    void ShowLastScanInfo(const AnsiString& grouping1, const AnsiString& qty,
                          const AnsiString& label);
    // The slip's row from the placeholder values, stored or kept for the re-upload; 200 stored.
    int SaveBinSlipToDatabase();

private:
    // The run strip's and the upper strip's design rows, and the tape panels' events
    // (MainFormRunButtons.cpp, MainFormTapePanels.cpp).
    void BuildRunControls();
    void BindTapePanelEvents();
    bool HandOverStarted = false;
    bool FirstShowDone = false;
    void ShowStartUpWindows();
    void OpenDevices();
    void WriteStartUpBits();
    void Pause();
    int ExitLevel();
    void StepSplash();
    void BindDevices();
    void TickStatusBar();
    void TickPlcInit();
    void TickChildWindows();
    void TickRunningIndicator();
    void TickErrorHistorySaves();
    void TickAutoLogOff();
    void TickLifespan();
    void TickConditionColour();
    void CreateOwnedObjects();
    void CreateMenu();
    void RegisterFixedDataBlocks();
    void ShowLastLot();
    void BuildOwnedObjects();
    void BuildReportParser();
    void FreeOwnedObjects();
};

extern TfrmMainForm* frmMainForm;

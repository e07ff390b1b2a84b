#pragma once
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "station/Station.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/main/HandheldScans.h"
#include "ui/main/PlcInitialisation.h"
#include "ui/main/TapePanelSteps.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CLogStrings;
class TStringList;
class CPLCHYBDB;
class CPLCUnitIDCounter;
class CPLCReadDB53;
class TCommHandheldScanner;
class CPLCUserSettings;
class CReportParser;
class CReportVariableLists;
class CStringTable;
class TGlobalVariable;
class TPCPLC;
class TThreadMain;
struct TCycleDisplay;

// The variant program's main window: FormCreate builds the message table and the settings object
// and runs the settings' start-up loaders; the master timer is defined running (1000 ms) but its
// tick does nothing until the program's start sets the ready flag, once every form exists.
// FormShow opens the devices' ports in their fixed order, starts the machine cycle's worker
// thread over the PLC link and releases the result hand-over thread once DB52's start-up bits are
// written; the window's close saves the last-use groups and stops the thread. The run panel
// (MainFormRun.cpp) requests runs from the soft PLC once every activated TCP link is up; the
// menus and the two rows of link states are in MainFormMenus.cpp; the machine state (type,
// status, lot active) lives in the registry.
class TfrmMainForm : public vcl::TForm, public IStationUser {
public:
    explicit TfrmMainForm(vcl::TComponent* owner);
    ~TfrmMainForm() override;

    // The program's version, as the window's caption, the About box and the SECS/GEM host's
    // variable 112 give it.
    static constexpr const char* VersionText = "5.4.1.01 P15";

    // The ready flag: clear when the window is made, set once by the program's start just before
    // the message loop, never cleared.
    bool MasterTimerArmed = false;
    // Set by the window's close once it has saved its settings, cleared by its show: the audit
    // trail's close then frees it.
    bool Closing = false;

    std::unique_ptr<CStringTable> StringTable;
    std::unique_ptr<TGlobalVariable> GlobalVariable;
    std::unique_ptr<TPCPLC> PCPLC;
    // DB52 and DB53 as the tester form and its hand-over thread use them, activated.
    std::unique_ptr<CPLCUserSettings> PLCUserSettings;
    std::unique_ptr<CPLCReadDB53> PLCReadDB53;
    // The high-yield containers' block (DB84 to DB88), the bin display's "HYB" page.
    std::unique_ptr<CPLCHYBDB> PLCHYBDB;
    // The unit-ID counters DB201, DB211 and DB221: restored at the start, shown and saved after
    // each run, edited on the manual-mode window's page.
    std::unique_ptr<CPLCUnitIDCounter> PLCUnitIDCounter;
    // The handheld bin scanner (the system setup opens its port) and its scans
    // (ui/main/HandheldScans.*), whose events it fires.
    std::unique_ptr<TCommHandheldScanner> HandheldScanner;
    THandheldScans BinScans;
    std::unique_ptr<TCycleDisplay> CycleDisplay;
    std::unique_ptr<TThreadMain> ThreadMain;
    // The machine data's "MACHINEREPORT" log sink and its lines.
    std::unique_ptr<TStringList> ReportLogLines;
    std::unique_ptr<CLogStrings> ReportLogSink;
    // The end of a lot's report templates are filled by this parser, over the lot shown on the
    // window, the settings and the soft PLC's blocks.
    std::unique_ptr<CReportVariableLists> ReportVariables;
    std::unique_ptr<CReportParser> ReportParser;
    // The template's lines with their variables filled; as given without the parser.
    std::vector<AnsiString> ParseReportTemplate(const std::vector<AnsiString>& lines);

    // ---- Machine state, HKLM "\Software\Velmarke\Kavron\" (read at construction) ----
    // Atomic: the cycle reads it while Module Setup saves a new type on the GUI thread.
    std::atomic<int> MachineType = 0;
    short MachineStatus = 0;  // 0 stopped without a lot, 1 stopped with a lot, 2 running
    bool LotActive = false;
    bool ReadMachineRegistry();
    bool SaveMachineState();
    // Each writes the registry only on a change.
    void SetMachineStatus(short status);
    void SetLotActive(bool active);
    // The worker thread's pre-run and automatic end-lot watcher disarmed.
    void CancelPrerun();

    // Status panel 5: the tester form's feature tags ("+QM" ...), then the lot start's test-mode,
    // split-test and cross-test tags.
    AnsiString FeatureTags, TestModeTag, SplitTag, CrossTag;
    // Set by End Lot before its emptying run; while set the reel-label lock is skipped.
    bool EndLotRun = false;
    // Set first thing by the destruction: the timer no longer drives other windows.
    bool Destroying = false;
    // The soft PLC's first initialisation (master timer): pending from FormCreate until it has
    // run with the PLC alive; every paint of the window starts its ten-tick wait again.
    bool PlcInitPending = true;
    int PlcInitCountdown = 0;
    TPlcInitProgress PlcInitProgress;
    void FormPaint(vcl::TObject* Sender);
    // The frame stays maximised: a resize that leaves it any other way puts it back.
    void FormResize(vcl::TObject* Sender) override;
    // Along the top the tool bar, then the user panel (the login, the running lot and the
    // references); the run panel stands in the lower strip beside the tape stations. The MDI
    // children take what is left between them and the status bars.
    vcl::TPanel* pnlToolBar = nullptr;
    vcl::TPanel* pnlUser = nullptr;
    vcl::TPanel* pnlTape7 = nullptr;  // input feeding
    vcl::TPanel* pnlTape8 = nullptr;  // Cycle Run, Stop, Auto Run, End Lot
    // Busy wait of the start-up between ports; tests shorten it.
    std::function<void()> PortPause;

    // ---- The run panel (MainFormRun.cpp) ----
    vcl::TButton* btnAutoRun;
    vcl::TButton* btnCycleRun;
    vcl::TButton* btnStopRun;
    vcl::TButton* btnBowlStop;
    vcl::TButton* btnEndLot;
    vcl::TLabel* labelMachineStatus;
    vcl::TLabel* labelBowlStatus;
    void btnAutoRunClick(vcl::TObject* Sender);
    // Auto Run's checks and request: true when the run was asked of the machine.
    bool StartAutoRun();
    void btnCycleRunClick(vcl::TObject* Sender);
    void btnStopRunClick(vcl::TObject* Sender);
    void btnBowlStopClick(vcl::TObject* Sender);
    void btnEndLotClick(vcl::TObject* Sender);
    // The references: servo (the links' unit data and the machine datalogs cleared) and stepper
    // (the host's bin definitions asked first, then the sorters released and the links' result
    // state cleared); each needs a stopped machine.
    vcl::TButton* btnServoRef;
    vcl::TButton* btnStepperRef;
    void btnServoRefClick(vcl::TObject* Sender);
    void btnStepperRefClick(vcl::TObject* Sender);
    // The QM host's pre-run end with the handler's clear: the worker's reference sequence armed.
    void RequestQmReference();
    // The start checks shared by Auto Run and Cycle Run; false when one refused (its message
    // shown or posted, a refused link told to connect).
    bool LinksReady();
    // Auto Run only: true when the PLC I/O monitor's error-reset input locks the machine (posted).
    bool MachineLocked();
    bool NoBinReassignment();
    // A bin re-assignment window (drawer A or B) is shown: a bin waits for the operator.
    bool ReassignmentShown() const;
    // An operator's action on the run panel in the error history.
    static void HistoryLine(const AnsiString& event);
    // The error window's posts (program error 1676 "Kavron", TCP/IP error 1677 "TcpIp"), bound
    // by the program's wiring.
    std::function<void(const AnsiString& text)> PostProgramError;
    std::function<void(const AnsiString& text)> PostTcpIpError;

    // ---- The tape stations' panels (MainFormTapes.cpp) ----
    // The lower strip with the six stations' panels: the reel each station tapes, its taped and
    // required quantities and its tape lengths, shown from the last-use group at the start and
    // kept there at the close; the worker thread's tape targets write the counts.
    vcl::TPanel* Panel1;
#include "ui/main/TapePanelMembers.h"
    // A manual reel-label scan of the station's Microscan reader (the worker thread's tape
    // targets press them too); a station not activated or whose port is closed is told.
    void btnTape1Click(vcl::TObject*) { TapeButtonClick(1); }
    void btnTape2Click(vcl::TObject*) { TapeButtonClick(2); }
    void btnTape3Click(vcl::TObject*) { TapeButtonClick(3); }
    void btnTape4Click(vcl::TObject*) { TapeButtonClick(4); }
    void btnTape5Click(vcl::TObject*) { TapeButtonClick(5); }
    void btnTape6Click(vcl::TObject*) { TapeButtonClick(6); }
    void TapeButtonClick(int station);
    // The station's scanner is activated and its Microscan reader's port is open.
    bool TapeScannerReady(int station) const;
    // The start checks of the reels: with the master host's forced reel scan, an activated tape
    // 1 or 2 showing a product needs its reel label accepted (skipped in End Lot's emptying run);
    // no station's panel may show red. false when one refused (its message posted).
    bool ReelLabelsScanned();
    bool NoRedTapeReel();

    // ---- Menus and link rows (MainFormMenus.cpp) ----
    vcl::TMainMenu* mnuMainMenu;
    vcl::TMenuItem *mnuFile, *mnuStartLot, *mnuLogout, *mnuExit, *mnuEdit, *mnuModules;
    vcl::TMenuItem *mnuSpecial, *mnuTesterOnline, *mnuBarcode, *mnuVisionOnline, *mnuSecsGemOnline,
        *mnuOnlineManual, *mnuBinSorterQty, *mnuErrorHistory, *mnuMachineSetup;
    vcl::TMenuItem *mnuWindow, *mnuCascade, *mnuTile, *mnuHelp, *mnuAbout;
    vcl::TMenuItem *mnuAlert, *mnuNew, *mnuOpen, *mnuSave, *mnuSaveAs, *mnuPrint, *mnuPrintSetup,
        *mnuLanguage, *mnuEnglish, *mnuChinese;
    vcl::TMenuItem *mnuRun, *mnuRunMES, *mnuRunIPCOMM, *mnuRunQDrive, *mnuFlexiBinSorterMap;
    void mnuAlertClick(vcl::TObject* Sender);
    void mnuFlexiBinSorterMapClick(vcl::TObject* Sender);
    void mnuEnglishClick(vcl::TObject* Sender);
    void mnuChineseClick(vcl::TObject* Sender);
    void mnuRunMESClick(vcl::TObject* Sender);
    void btnApp2Click(vcl::TObject* Sender);
    void btnApp3Click(vcl::TObject* Sender);
    // The setup windows of the Edit menu and the Hiwin tape motors, each shown modally.
    vcl::TMenuItem *mnuProductDirectory, *mnuBinDef, *mnuReelSetup, *mnuShiftSetup, *mnuLotControl,
        *mnuErrorMsgSetup, *mnuSystemSetup, *mnuSystemPassword, *mnuAliasMapping, *mnuCodeTable,
        *mnuVisionBinMapSecsGemQM, *mnuOtherRejectBinMapQM, *mnuMachineParameterSetup, *mnuMotor,
        *mnuHiwinModel, *mnuHiwinTapeMotorSetup, *mnuPLCIOMonitor;
    void mnuProductDirectoryClick(vcl::TObject* Sender);
    void mnuBinDefClick(vcl::TObject* Sender);
    void mnuReelSetupClick(vcl::TObject* Sender);
    void mnuShiftSetupClick(vcl::TObject* Sender);
    void mnuLotControlClick(vcl::TObject* Sender);
    void mnuErrorMsgSetupClick(vcl::TObject* Sender);
    void mnuSystemSetupClick(vcl::TObject* Sender);
    void mnuSystemPasswordClick(vcl::TObject* Sender);
    void mnuAliasMappingClick(vcl::TObject* Sender);
    void mnuCodeTableClick(vcl::TObject* Sender);
    void mnuVisionBinMapSecsGemQMClick(vcl::TObject* Sender);
    void mnuOtherRejectBinMapQMClick(vcl::TObject* Sender);
    void mnuHiwinTapeMotorSetupClick(vcl::TObject* Sender);
    void mnuPLCIOMonitorClick(vcl::TObject* Sender);
    // An outside program of the Run menu behind the item's gate; its failure is a box.
    void RunApplication(const vcl::TMenuItem* item, const char* opening, const AnsiString& path);
    // The gate, the opening text, the window shown modally, then what the item does after it:
    // the program message blanked, the login ended, the children tiled.
    enum SetupAfter : unsigned { kClearText = 1, kLogOut = 2, kTile = 4 };
    void OpenSetup(const vcl::TMenuItem* item, const char* opening, vcl::TForm* form,
                   unsigned after);
    void mnuStartLotClick(vcl::TObject* Sender);
    void mnuLogoutClick(vcl::TObject* Sender);
    void mnuExitClick(vcl::TObject* Sender);
    void mnuModulesClick(vcl::TObject* Sender);
    void mnuTesterOnlineClick(vcl::TObject* Sender);
    void mnuBarcodeClick(vcl::TObject* Sender);
    void mnuVisionOnlineClick(vcl::TObject* Sender);
    void mnuSecsGemOnlineClick(vcl::TObject* Sender);
    void mnuOnlineManualClick(vcl::TObject* Sender);
    void mnuBinSorterQtyClick(vcl::TObject* Sender);
    void mnuErrorHistoryClick(vcl::TObject* Sender);
    void mnuMachineSetupClick(vcl::TObject* Sender);
    void mnuAboutClick(vcl::TObject* Sender);
    void mnuCascadeClick(vcl::TObject* Sender);
    void mnuTileClick(vcl::TObject* Sender);
    // ---- The login (MainFormLogin.cpp) ----
    // The user panel: the logged-in user's staff ID and name, as the login dialog sets them.
    vcl::TLabel* txtStaffID = nullptr;
    vcl::TLabel* lblOperator = nullptr;
    // The running lot: its number, time stamp and chip type, from the last use at the start and
    // as each lot start sets them; the end of a lot names its reports after the number.
    vcl::TLabel* txtLotNo = nullptr;
    vcl::TLabel* txtTimeStamp = nullptr;
    vcl::TLabel* txtProduct = nullptr;
    void ShowLot(const AnsiString& chipType, const AnsiString& timeStamp, const AnsiString& lotNo);
    // The user panel as shown: every audit line of the shared windows quotes it.
    AnsiString StaffIDText() const override;
    AnsiString OperatorText() const override;
    vcl::TMenuItem *mnuPassword, *mnuUserPLCSettings;
    void mnuPasswordClick(vcl::TObject* Sender);
    void mnuUserPLCSettingsClick(vcl::TObject* Sender);
    // The login state in one step: the settings' logged-in flag, level and staff ID, and the
    // user panel.
    void SetLoginState(bool loggedIn, std::int16_t level, const AnsiString& staffId,
                       const AnsiString& name);
    // The tool buttons and menu items enabled by the settings' access level.
    void ApplyAccessLevel();

    // ---- Tool bar (MainFormToolBar.cpp): each button runs its menu item's command ----
    vcl::TButton *btnPassword, *btnExit, *btnStartLot, *btnBinSorter, *btnMachineSetup,
        *btnManualMode, *btnErrMsgHistory, *btnTester, *btnBarcode, *btnDetape,
        *btnProductDirectory, *btnBinDef, *btnReelType, *btnShiftSetup, *btnLotControl,
        *btnEditErrMsg, *btnSysSetup, *btnSysPwdSetup;
    void btnManualModeClick(vcl::TObject* Sender);
    void btnDetapeClick(vcl::TObject* Sender);
    // Detaper 1's feature is on: the detape window is the production screen, its button shown.
    bool DetapeInUse() const;
    void MakeUserPanel();
    // The start checks of the PC interlock and the open lot: false when one refused (its box
    // shown).
    bool NoPcInterlock();
    bool LotAllowsRun();
    // The menu gate: logged in at a level of at least the item's Tag; otherwise the refusal in
    // status panel 1.
    bool MenuAllowed(const vcl::TMenuItem* item);
    void SetProgramMessage(const AnsiString& text);
    // Tester links 1 to 6 and the QM-host panel; the SECS/GEM link, its two states, the vision
    // and QM links. Each tick draws them from the links' states; a link that goes down raises
    // the stop request once per loss.
    vcl::TStatusBar* barMainStatusBar2;
    vcl::TStatusBar* barMainStatusBar3;
    void DrawLinkRows();

    vcl::TTimer* sysMasterTimer;
    // Time, program message, units per hour, cycle time, test time, mode: each tick shows the
    // PLC link's latest cycle figures ("U: ", "C: ", "T: ").
    vcl::TStatusBar* barMainStatusBar;

    void FormCreate(vcl::TObject* Sender) override;
    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void sysMasterTimerTimer(vcl::TObject* Sender);
    // While the machine stands: manual mode's test-site boxes from DB53 and its clamper panels.
    void ManualGUIStatus();

    // FormShow's device ports, in their fixed order (each failure in its box).
    void OpenDevicePorts();
    // Once: the worker thread, created running. Stopping waits for it to leave its cycle.
    void StartMainThread();
    void StopMainThread();

private:
    void MakeTapePanels();
    void MakeMenus();
    void MakeRunPanel();
    void MakeToolBar();
    // Side by side from the bar's left edge, a hidden one leaving no gap.
    void PlaceToolButtons();
    void MakeLinkRows();
    // Per panel of the two link rows: whether its link was down at the last tick.
    std::array<bool, 12> linkDown_{};
};

extern TfrmMainForm* frmMainForm;

// The program's settings object, which the main window owns: what the windows' wiring hands
// them; none before the main window has made it.
TGlobalVariable* ProgramSettings();

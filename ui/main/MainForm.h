#pragma once
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <functional>
#include <memory>

class CColletOrClamperActivation;
class CPLCHYBDB;
class CPLCLinkSettings;
class CPLCReadDB53;
class CPLCTape;
class CPLCTimersDB;
class CPLCUserSettings;
class CPLCUnitIDCounter;
class CPLCUserTimers;
class CQuelmMaster;
class CRetest;
class CStringTable;
class ITapeStationScanners;
class TGlobalVariable;
class TPCPLC;
class TThreadMain;
struct TCycleDisplay;
struct TMainThreadHost;

// The main window: the MDI frame of the operator station, created first of all forms. Its
// creation builds the process-wide objects every other window reaches through frmMainForm: the
// message table (in the constructor, so that it is in place before any settings group reports a
// failure), then in FormCreate the settings object with its start-up load and the PLC link, and
// the PLC parameter blocks, which send their stored values to the soft PLC. FormDestroy frees
// them.
//
// Its first showing starts the worker thread of the machine cycle; FormDestroy ends it before it
// frees anything the thread uses.
//
// Not built yet here: most of the menus, the run buttons, status bars, the opening of the devices
// other than the testers at show time and the master timer's work; the start only needs the
// frame, the timer and the StartUpDone flag.
class TfrmMainForm : public vcl::TForm {
public:
    explicit TfrmMainForm(vcl::TComponent* owner);
    ~TfrmMainForm() override;

    AnsiString VersionText = "5.4.1.01N10.25 ZN";
    AnsiString FullVersionText = "5.4.1.01N10.25.0.2 ZN";
    AnsiString StartDirectory;  // the working directory at construction
    // The switched-on features' tags ("+QM+FlexiTape..."), appended by the windows that own
    // them as they are made; shown in the status bar.
    AnsiString FeatureText;

    // Machine-wide values under HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\", read at
    // construction. MachineType 0 to 5 picks the bin layout of every window; CustomerID 1 turns on
    // the customer lot flow; the scanner time-out is the milliseconds a lot-traveller scan may
    // take.
    int MachineType = 0;
    int CustomerID = 0;
    int LotTravelerScannerTimeOut = 2000;
    // Each value that exists is read, a missing one is written from the member; false on a
    // registry failure (the members read so far keep what was read).
    bool ReadMachineRegistry();
    bool WriteMachineRegistry();
    bool IsTwinMachine() const { return MachineType == 1; }
    // The tester window's QM master-host options, set when the tester window builds them; not
    // owned.
    CQuelmMaster* QuelmMaster = nullptr;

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
    bool StartUpDone = false;
    bool PlcInitPending = true;  // the delayed PLC initialisation has not succeeded yet
    int PlcInitCountdown = 0;    // master-timer ticks left before it
    bool Closing = false;        // set when destruction begins

    // The user panel: the last lot as the settings hold it.
    vcl::TPanel* pnlUser;
    vcl::TLabel* txtLotNo;
    vcl::TLabel* txtStaffID;
    vcl::TLabel* txtTimeStamp;
    vcl::TLabel* txtProduct;

    // The lower strip and its six tape-station panels, hidden until the machine-data setup
    // shows a station's. Each array holds stations 1 to 6; the design names carry the digit
    // ("pnlTape3", "lblTape3BauNo", "lblTapeLengthTS3"). The station-6 bevel is named Bevel2.
    using Station = std::array<vcl::TStaticText*, 6>;
    vcl::TPanel* Panel1;
    std::array<vcl::TPanel*, 6> pnlTape;
    std::array<vcl::TSpeedButton*, 6> btnTape;  // flat, "1" to "6": a manual reel-label scan
    Station lblTapeQtyTaped;                    // lblTape<n>QtyTaped
    Station lblEmptyPocketTP;                   // lblEmptyPocketTP<n>
    Station lblTapingBottomOrientation;         // lblTapingBottomOrientation<n>, hidden at start
    std::array<vcl::TBevel*, 5> ctlBevelTape;   // ctlBevelTape1 to ctlBevelTape5
    vcl::TBevel* Bevel2;                        // the bevel of station 6
    Station lblTapeBauNo;                       // lblTape<n>BauNo: the scanned lot number
    Station lblTapeGroup;                       // lblTape<n>Group
    Station lblTapeLengthTS;                    // lblTapeLengthTS<n>: carrier tape left
    Station lblTapeQty;                         // lblTape<n>Qty: the reel quantity
    Station lblCTBalQtyTS;                      // lblCTBalQtyTS<n>: cover tape left

    // Owned process-wide objects, reached by every window through frmMainForm.
    std::unique_ptr<CStringTable> StringTable;
    std::unique_ptr<TGlobalVariable> GlobalVar;
    std::unique_ptr<TPCPLC> PCPLC;
    // What the PLC link reads from the settings when it composes a block.
    std::unique_ptr<CPLCLinkSettings> PLCLinkHost;
    // The parameter blocks; each reads its data block and registry group when it is made.
    std::unique_ptr<CPLCTimersDB> PLCTimersDB;            // DB10
    std::unique_ptr<CPLCUserTimers> PLCUserTimers;        // DB50
    std::unique_ptr<CPLCTape> PLCTape;                    // DB51
    std::unique_ptr<CPLCUserSettings> PLCUserSettings;    // DB52, the PC-to-PLC handshake image
    std::unique_ptr<CPLCReadDB53> PLCReadDB53;            // the PLC-to-PC handshake image
    std::unique_ptr<CPLCHYBDB> PLCHYBDB;                  // DB84 to DB88
    std::unique_ptr<CPLCUnitIDCounter> PLCUnitIDCounter;  // DB201, DB211, DB221
    std::unique_ptr<CColletOrClamperActivation> ColletOrClamper;  // DB107, DB117, DB127
    std::unique_ptr<CRetest> Retest;  // the machine-wide retest switches

    // The machine cycle and what it shows; made at the first showing.
    std::unique_ptr<TCycleDisplay> CycleDisplay;
    std::unique_ptr<TThreadMain> ThreadMain;
    // What the cycle reaches: the main window's own blocks and the tester form's bin and lot
    // model and tester links (frmTester, when it exists). Built in one place,
    // ui/main/MainThreadBinding.cpp, which says which thread runs each part.
    TMainThreadHost MainThreadHost();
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
    void EnterTapeLength(int station, bool coverTape);
    void ShowExpectedGroupHint(int station);
    void LayoutPocketAndOrientation(int station);
    void LayoutOrientationOnly(int station);
    // The first station (1 to 6) whose panel shows red, 0 for none.
    int FirstRedTapePanel() const;
    // Binds the run controls to the worker thread's STOP and RUN displays.
    void BindRunControls();
    // The PLC link's host: the settings object's values, and this window's red tape panels and
    // machine type.
    std::unique_ptr<CPLCLinkSettings> MakePLCLinkHost() const;

    void FormCreate(vcl::TObject* Sender) override;
    void FormShow(vcl::TObject* Sender) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void sysMasterTimerTimer(vcl::TObject* Sender);
    // The first showing's hand-over start: the hand-over thread's switches, DB52.DBX158.3, the
    // release of HandoverHold and the data-logger monitors. Once only.
    void StartHandOver();
    // The first showing's device opening so far: testers 1 to 6 and the unit-ID tester, each
    // when it is in use; a failure raised out of an open is shown in a box.
    void OpenTesterPorts();

private:
    // The run strip's and the upper strip's design rows, and the tape panels' events
    // (MainFormRunButtons.cpp, MainFormTapePanels.cpp).
    void BuildRunControls();
    void BindTapePanelEvents();
    bool HandOverStarted = false;
    void CreateOwnedObjects();
    void CreateMenu();
    void RegisterFixedDataBlocks();
    void ShowLastLot();
    void BuildOwnedObjects();
    void FreeOwnedObjects();
};

extern TfrmMainForm* frmMainForm;

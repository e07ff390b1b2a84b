#pragma once
#include "model/ControlFile.h"
#include "ui/lot/EndLot.h"
#include "ui/lot/StartLotLinks.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>

class TPCPLC;
class TMC300B;
class CPLCUserSettings;
class CLotManagement;
class CFlexiBin;
class COrvoNet;
class TGlobalVariable;
class TfrmVision;
namespace vcl {
class TDBGrid;
}
class TTestTCPIP;
class TTestTCPIPServer;

// The lot start form "Start Lot": the selection of the lot being started (chip type, control
// codes, test programs), the options its control codes switch on, and the buttons of the lot
// flows. Created once at start-up and shown modally by the main window; showing it holds the
// machine until a flow has verified the test programs.
class TfrmStartLot : public vcl::TForm {
public:
    explicit TfrmStartLot(vcl::TComponent* owner);

#include "ui/lot/StartLotMembers.h"
    // The grids' queries and handlers (StartLotGrids.cpp).
    void grdDBGridChipTypeDblClick(vcl::TObject* Sender);
    void QuerySubTypes();
    void ShowGridTitles();  // the customer's column titles
    void LockSelection();   // edits read-only, both grids disabled
    void OpenProductTables();
    void CloseProductTables();

    // Where the form reaches the machine: the main window's objects unless a test set them.
    TPCPLC* Plc = nullptr;
    TGlobalVariable* Settings = nullptr;
    controlfile::Machine MachineInfo;  // refreshed from the main window before each parse

    int StartLotMode = 0;  // 1 station change, 2 new lot, 3 continue lot
    bool TapeClearAllowed = false, ExitAfterStart = false, CloseWithoutConfirm = false;
    bool RunFlag = false;

    // The tape-station setup of the lot being started, stations 1 to 8 (index 0 unused).
    std::array<AnsiString, 9> StationBauNo{}, StationGroup{}, StationQty{};
    std::array<std::array<int16_t, 11>, 9> StationMCResult{};
    std::array<int32_t, 9> StationReelQty{};
    std::array<int32_t, 7> StationLeader{}, StationTrailer{};
    std::array<bool, 10> StationCleared{};
    AnsiString NewLotStaffID, NewLotTimeStamp, NewLotNo, NewLotBasePart, NewLotProgramName,
        NewLotDeviceName;

    // The last decode of the control codes: the boxes and the flags kept between parses.
    const controlfile::Options& Parsed() const { return parsed_; }
    AnsiString ParallelTestMarker, SplitTestMarker;

    void FormShow(vcl::TObject* Sender) override;
    // On a twin machine with dual lot: the side the operator picks in the lot selection dialog
    // becomes the lot's side (SideText, caption, current host-link side); false when the dialog
    // was closed without a choice. Without dual lot the lot has no side.
    bool ChooseLotSide();
    void FormActivate(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

    // Decodes the control codes (expanded by the active aliases and the code table's commands)
    // into the boxes, the PLC link's options, the settings' tester activations, the flexible bin
    // switches, the yield alert and the markers. The PLC link gets the options all at once.
    void ParseControlFile(const AnsiString& codes);
    // Appends one line to the day's pusher-down log; a failure is told once per run of failures.
    void AppendPusherDownLog(const AnsiString& text);

    // The product lookup: the chip type's row of the product directory into the four program
    // edits. False after a box that tells why.
    bool LookUpChipType();
    // The lookup, then each activated tester's program, in site order; stops at the first
    // failure, the earlier testers keep their new programs.
    bool TransmitTestPrograms();
    // A running lot continues only with the chip type, codes and programs it was started with.
    bool CheckContinueLotSelection();
    bool CanContinueLot() { return CheckContinueLotSelection(); }
    // Continue's transmission: the check, then each activated tester's program confirmed with
    // two boxes and the FC bin number where the flexible bin assignment wants it.
    bool TransmitContinueLotPrograms();
    // The host-ordered transmission: no box, no FC bin number; the online log only.
    bool TransmitTestProgramsQuiet();
    void btnContinueLotClick(vcl::TObject* Sender);

    // The lot information of lot management's lots, to the Aemulus testers 1 to 3: the device
    // name looked up, then (lot management active) the record to each tester and its
    // acknowledgement awaited. A failed pass withdraws the lot from the failed tester and from
    // every tester that acknowledged it in this pass.
    bool SendAemulusLotInformation();
    void SendEndLotToTester(int tester);
    void SendEndLotToStartedTesters();
    AnsiString AemulusLotInfo;
    std::array<bool, 3> LotInfoSentToTester{};
    // Waits for tester n's acknowledgement of the lot information (the status dialog unless a
    // test set it); false when the wait ended with Cancel.
    std::function<bool(int tester, int timeoutMs)> AwaitLotAcknowledgement;

    // The serial testers of sites 1 to 4 (the tester window's unless a test set them) and the
    // two logs the transmission writes to, newest line first.
    std::array<TMC300B*, 4> Testers{};
    std::function<void(const AnsiString&)> OnlineLog, TesterLog;

    // "OK": completes the station change (StartLotMode 1) or the new lot (2).
    void btnOKClick(vcl::TObject* Sender);
    void btnNewLotClick(vcl::TObject* Sender);
    // True when the codes bring "#C1"/"#C2" the last lot did not have: the lot is then saved and
    // registered untransmitted and the program exits to take the change.
    bool CheckControlFileChange(const AnsiString& codes);
    // The new-lot steps after the operator's choice; false when the lot did not start. A chip
    // type chosen in the new-lot dialog sends the vision recipe by its own rules.
    bool RunNewLotSteps(bool chipTypeChosen = false);

    // The soft PLC's DB52 image, the lot bookkeeping and the scanner window's log line (the
    // scanner window takes the line once it exists); the main window's and tester window's
    // unless a test set them.
    CPLCUserSettings* UserSettings = nullptr;
    CLotManagement* LotManagement = nullptr;
    CFlexiBin* FlexiBin = nullptr;
    COrvoNet* HostSide = nullptr;  // the current side's host-link object

    // ---- The host file link's lot flows (StartLotHostFlows.cpp) ----
    // Run by the host link's module window on the lot's side, while HostSide holds the lot:
    // the new lot (keptProgram: one that keeps the loaded test program), the host's chip-type
    // re-registration, the continue and the end of lot. False when the side refused (told to the
    // operator) or its flow failed; a refused lot start leaves the side's lot as it was.
    bool RunHostLotStart(bool keptProgram = false);
    bool RunHostReRegistration();
    bool RunHostLotContinue();
    bool RunHostEndLot();
    void TellHostLotEndedOnce();
    // Tells the operator why the side refused; returns ok.
    bool TellHostRefusal(bool ok);
    // The host's lots: the pending uploads and the local-program check, without a box, then
    // the detape folder's purge of files older than the host link's purge days.
    void UploadAndCheckHostProgramsQuiet();
    std::function<void(const AnsiString&)> ScannerLog, HistoryLog;
    // The dual-lot side of the lot being started: "A", "B" or empty.
    AnsiString SideText;

    void DisableLotButtons();
    void EnableSelectionButtons();
    void SetButtonsByLotState();
    void SetRunFlag(bool on) { RunFlag = on; }
    void ShowTapeStationStates();

    // The tape stations of the lot being started (StartLotTapeStations.cpp): the sub-type row
    // last picked for a station, the pending setup's clearing and publishing, the reel setup
    // dialog's showing, the station change and its label double clicks.
    AnsiString SelectedBauNo, SelectedGrouping, SelectedReelQtyText;
    std::array<int16_t, 11> SelectedMCResult{};
    int32_t SelectedLeader = 0, SelectedTrailer = 0, SelectedReelQty = 0;
    void ClearTapeStation(unsigned station);
    void UpdateMainFormTapeLabels();
    void btnChangeStationClick(vcl::TObject* Sender);
    void lblTapeDblClick(int station);
    // The reel setup dialog, bound to this form; its modal result.
    int ShowReelSetup(bool loadFromScanner);
    // OK of a station change: the units taped under a replaced product carried, then published.
    void CarryTapedUnitsAndPublish();
    // The tape settings of every cleared or newly set station to the soft PLC, each flag lowered
    // once its station's settings, "Dn" and reel abort were taken. changeReel picks the tape
    // block's abort mode of a station change. 0 when every station was taken; else the first
    // station the soft PLC refused, negative when it refused the reel abort (which told its own
    // box), and the stations from it on keep their flags for the next send.
    int SendClearedTapeSettings(bool changeReel);
    // A new lot's cleared stations sent before the lot is the station's: false, with its box,
    // when the soft PLC refused one, and the lot does not start.
    bool SendNewLotTapeSettings(const AnsiString& lotNo);
    // The module setup's "MC Result" choice and the scanner load's reel setup dialog.
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/lot/StartLotHooks.def"
#undef KV_HOOK
    void LoadLastUsedLot();

private:
    // The steps of the End Lot after its point of no return (the testers or the QM host told),
    // from the first one the durable mark does not yet record as done.
    int FinishEndLot(const AnsiString& lot, const AnsiString& side, int doneStage, bool resumed);
    // The lot is open on the side that keeps it: lot management's or the host link's.
    bool LotOpenHere(const AnsiString& lot, const AnsiString& side) const;
    bool interruptedEndLotChecked_ = false;

public:
    // ---- End of a lot (EndLot.cpp, EndLotReports.cpp, ShiftSpc.cpp) ----
    // 1 when the lot was ended; 0 when it was not: declined, stopped by a check, taken by the QM
    // host as a combined lot, or asked for again while an end lot is still running.
    int RunEndLotModule(bool noConfirm);
    void btnEndLotClick(vcl::TObject* Sender);
    void EndQMPrerun();
    void PublishVisionRejectBinNames();
    void WriteGenericLotReports();
    void WriteEndLotBinLists();
    void DeleteQueryTempTables();
    void DeleteDelFiles();
    void WriteShiftSpcStartLine();
    void WriteShiftSpcEndLine();
    TEndLotLinks EndLotLinks;
    bool EndLotInProgress = false;
    // An End Lot that a stop (a kill, a power cut) cut short once the lot's end had begun: its
    // steps still to run, taken once after the restart (the soft PLC initialised) and before
    // any lot start or end, without telling the testers, the hosts or the lot history a second
    // time. True when it completed one.
    bool CompleteInterruptedEndLot();

    // ---- New lot (StartLotNewLot.cpp) ----
    void RollBackNewLot();
    void NewLotNewTestProgram(bool scannerLoad);
    void NewLotContinueTestProgram();
    void NewLotWithChipType();
    // The steps New Test Program shares with the chip-type new lot; selection: the operator is
    // to pick the chip type (not a scanner load).
    void PrepareNewTestProgram(const AnsiString& onlineText, bool selection);
    bool NewLotPending = false;
    // The reel setup dialog of a scanner load is ScannerLoadLotStart (StartLotHooks.def).

    // ---- Lots the QM host starts (StartLotRemote.cpp): 0 or the refusal code ----
    int RemoteNewLot(const AnsiString& chipType, const AnsiString& lotId, const AnsiString& side);
    int RemoteReRegisterChipType(const AnsiString& chipType, const AnsiString& side);
    int RemotePreRunBeginLot(const AnsiString& chipType);
    // Whether the lot is the station's lot and runs (a side or lot management holds it open).
    bool RemoteLotRunning(const AnsiString& lotId) const;
    // The side made the host's lot side after any interrupted end is completed: true when a lot
    // runs there, so that the host's new lot is refused (2).
    bool RemoteSideBusy(const AnsiString& side);
    int RegisterRemoteLotId(const AnsiString& lotId);
    // A lot start (the host's or the operator's) that a kill cut short left its ID marked as
    // starting: the ID goes back before the next start, unless a lot side or lot management
    // took the lot after all.
    void ReleaseUnfinishedLotStart();
    // The started lot is the station's: its ID's mark goes once its side's lot is on disk (a
    // store that cannot be written keeps the mark: the side's lot would not survive a kill).
    void LotStartTaken();
    bool RemoteSideRunning() const;
    // A dual lot's side made the lot's side as the lot-side dialog's choice: a host's order, or
    // an end resumed on the side it was ending.
    void RemoteSelectSide(const AnsiString& side);
    bool RemoteChipType(const AnsiString& chipType);
    void RemoteFinish(const AnsiString& lotText);

    // The new lot and its recipe to the vision systems (StartLotVision.cpp), in the flavour of
    // the flow that asks: OK, the scanner-loaded lot, the kept test program, the chip type chosen
    // in the create-new-lot dialog. False after the flow's failure handling has run (the lot
    // number is then released).
    enum class VisionTransfer { Standard, ScannerLoad, Continue, ChipType };
    bool TransferVisionRecipe(VisionTransfer variant);
    TfrmVision* Vision = nullptr;  // the vision window's unless a test set it
    // The create-new-lot dialog's choices the chip-type flavour reads: "SPC/CAL" as recipe mode,
    // and the Sort (mrYes) or Tape (mrNo) answer of the machine mode question.
    bool RecipeModeSpcCal = false;
    int MachineModeAnswer = 0;

    // Reports that failed to upload earlier, retried at a new lot, and the lot's own files opened
    // once it is registered (StartLotUploads.cpp); each decides by its switches.
    TStartLotReports Reports;
    void UploadPendingReelScanInfo();
    void UploadPendingTapeScannerLogs();
    void UploadPendingShiftMtbaReports();
    void StartReelScanInfoFiles();
    void StartTestBinDataLoggers();
    void StartVisionBinDataLogger();

    // The lot start after a scanned reel label filled the selection (StartLotScannerLoad.cpp):
    // true when the lot started; false after the lot start was cancelled.
    bool StartScannerLoadedLot();
    bool LoadFromScanner = false;  // the create-new-lot dialog's load-from-scanner flag

    // OK's and Continue's steps into the rest of the machine (StartLotSteps.cpp).
    TStartLotSteps Steps;
    std::array<TTestTCPIP*, 4> TcpTesters{};  // the tester window's unless a test set them
    TTestTCPIPServer* QMServer = nullptr;
    // Pending uploads, the reel setup of the scan option; a cancelled reel setup is told in a box
    // of the caller's caption (the OK flow's, or the chosen-chip-type new lot's) and is false.
    bool RunNewLotPreparation(const char* cancelCaption = "Barcode - ChipType Selection");
    // Bin barcodes, count totals (unless a re-registration keeps them), cleared stations'
    // settings.
    void RunNewLotTapeSteps(bool showTotals = true);
    // Lot files, loggers, flexible bins and high yield (unless the host owns the maps), detape,
    // TCP datalogs.
    void RunNewLotFinishingSteps(bool resetBinMaps = true);
    void ApplyTcpTesterSetup();  // the TCP testers' mode, datalog option and links
    void RequestContinueBarcodeInspection();
    void RequestFlexiMapIfWanted();
    // Lot management takes again the products the main window's tape panels show.
    void ContinueTapeStationProducts();

private:
    void RefreshMachineInfo();
    // Holds the machine and reads the yield data without a box (no operator answers one); false
    // when the read failed. The read puts the soft PLC's counts into the counts' copy on disk
    // before it returns.
    bool HoldAndReadYield();
    void BindTapeStationControls();
    vcl::TEdit* SiteEdit(int site) const;
    bool ReadProgramField(int site, const AnsiString& value, bool readable);
    enum class Prompt { Shown, Quiet };
    bool LookUp(Prompt prompt);
    void BindLinks();
    std::array<bool, 4> ActiveTesters() const;  // the settings' activations of sites 1 to 4
    bool SendFCBin(int tester);
    void SetSideBit();
    void ReleaseNewLotNumber();  // back to the create-new-lot dialog's register
    // The create-new-lot dialog registers the new lot's number and writes its operator, shift,
    // quantity and start time into the settings; a new lot that then does not start gives both
    // back, so the number is free again and the record is the open lot's as it was.
    struct LotRecord {
        AnsiString operatorId, shiftId, inputQuantity, startStamp;
    };
    LotRecord KeptLotRecord;
    bool NewLotNumberHeld = false;
    // The new lot's "LN" the PLC refused while the lot was prepared: owed before it registers.
    bool NewLotCommandOwed = false;
    void GiveBackNewLot();
    void BindReports();
    void BindSteps();
    void BindGrids();
    // Lot management or the side's host link, then machine statistics. False when the lot did
    // not start (the PLC refused the clear of the last lot's counts, or the host link refused
    // the lot; told in a box): nothing of the lot may count then.
    bool RegisterNewLot();
    // The operator's new lot that RegisterNewLot refused: its number goes back to the register,
    // the machine stays held and the form returns to the lot it showed; false.
    bool RefuseUnregisteredLot();
    void LogLotStartedToScanner(const char* what = " ,Lot Started.");
    void CloseProgramIfRequested();
    // The new lot into the settings with the tape-station setup, then both savers.
    void SaveNewLot(bool withProgramAndBasePart);
    // The programs are on the testers: the machine may run, the codes apply, the visions learn
    // the lot. False when a vision refused (the flow is then cancelled).
    bool TakeVerifiedLot(VisionTransfer variant);
    void RetryUpload(bool runs, const std::function<bool()>& hasPending,
                     const std::function<bool()>& reupload, const AnsiString& caption,
                     const AnsiString& failure);
    void ResetStations();
    controlfile::Options parsed_;
    bool pusherLogFailed_ = false;
    bool quiet_ = false;  // the lookup of a host-ordered transmission shows no box
};

extern TfrmStartLot* frmStartLot;

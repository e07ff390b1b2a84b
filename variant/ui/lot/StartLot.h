#pragma once
#include "model/ControlFile.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TPCPLC;
class TGlobalVariable;
class CPLCTape;
class CPLCUserSettings;
class TfrmStartLot;
class CQuelmMaster;
class CBinBarcode;
class CBinSorter;
class COtherRejectBinSorter;
class CFlexiBin;
class IQMHostLink;
namespace vcl {
class TDBGrid;
class TPrintDialog;
}  // namespace vcl

// A chip type's record of the product directory ("Chip_Type.DB"); a field that cannot be read is
// none.
struct TChipTypeRecord {
    std::optional<AnsiString> controlFile;
    // "ZU300No1TestFile", "ZU300No1CalFile", "ZU300No2TestFile", "ZU300No2CalFile", in this order.
    std::array<std::optional<AnsiString>, 4> testerFiles;
};

// The record of the chip type in "Chip_Type.DB" of the database "Orvo" (none: not there or the
// table cannot be read).
std::optional<TChipTypeRecord> ReadChipTypeRecord(const AnsiString& chipType);

// Which vision sequence a lot start asks for (the serial visions of the vision window).
enum class TVisionNewLot { Single, SingleRemote, SideA, SideB, SideARemote, SideBRemote };

// What the form reaches of other windows and objects; the program binds them, an unbound hook
// does nothing or answers its default (variant/ui/lot/StartLotFormLinks.def).
struct TStartLotFormLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/lot/StartLotFormLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The lot start form "Start Lot" of the variant program: the running lot's selection and the
// options its control codes switch on (the boxes, the PLC link's flags, the E-code of the tape
// block, the tester links' SETVAR table), the buttons of the lot flows, the tape stations of a
// station change and the host file link's bin summary. Made once at start-up; showing it holds
// the machine. GUI thread only (the machine thread reads EndLotInProgress and
// SecsGemAbortInProgress through synchronised calls).
namespace endlot {
// Whether the close of the station's lot passed its point of no return and was cut short before
// the host link's end of its lot hostLot: the restart completes that close, and the host link
// does not continue the lot.
bool EndLotOwed(const TGlobalVariable* g, const AnsiString& hostLot);
}  // namespace endlot

class TfrmStartLot : public vcl::TForm {
public:
    explicit TfrmStartLot(vcl::TComponent* owner);
    ~TfrmStartLot() override;

#include "ui/lot/StartLotMembers.h"
    vcl::TButton* btnSecsGemNewLot;
    vcl::TCheckBox* cbRetrieveTHBinSummary;

    TStartLotFormLinks Links;

    // The form's state the lot paths share.
    int StartLotMode = 0;  // 1 tape-station change, 2 new lot, 3 continue lot
    bool TapeStationEditMode = false;
    int CloseWithoutConfirm = 0;
    bool CloseMainFormAfterOK = false;  // a control-code restart is pending
    bool EndLotInProgress = false;
    // The new lot's "LN" the PLC refused while the lot was prepared: owed before it is saved.
    bool NewLotCommandOwed = false;
    bool SecsGemAbortInProgress = false;
    // Tape-station slots 1 to 8 (index 0 unused); leader and trailer of stations 1 to 6.
    std::array<AnsiString, 9> TapeBauNo{}, TapeGroup{}, TapeQty{};
    std::array<int, 9> TapeSize{};
    std::array<std::array<int16_t, 10>, 9> TapeMCResultBin{};
    std::array<int, 7> TapeLeader{}, TapeTrailer{};
    std::array<bool, 10> TapeStationChanged{};  // 1 to 9
    AnsiString LotNo, LotStaffID, LotTimeStamp;
    // The sub-type row last double-clicked: its product number, group and reel quantity texts,
    // its ten result bins (slots 1 to 10), leader, trailer and reel quantity. The reel setup
    // dialog shows them and empties the texts when it closes.
    AnsiString SelectedBauNo, SelectedGroup, SelectedQty;
    std::array<int16_t, 11> SelectedMCResultBin{};
    int SelectedLeader = 0, SelectedTrailer = 0, SelectedReelQty = 0;
    // The last parse: its options (the parse flags among them) and the three option tags.
    const controlfile::Options& Parsed() const { return parsed_; }
    AnsiString TestModeTag, SplitTestTag, XteTag;
    // The latest "TH Bin Summary" window and its text; each check of the box makes a new window
    // owned by the one before, all released with the form's close.
    vcl::TForm* BinSummaryWindow = nullptr;
    vcl::TRichEdit* BinSummaryEdit = nullptr;

    void FormActivate(vcl::TObject* Sender) override;
    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    void btnContinueLotClick(vcl::TObject* Sender);
    void btnNewLotClick(vcl::TObject* Sender);
    void btnEndLotClick(vcl::TObject* Sender);
    void btnOKClick(vcl::TObject* Sender);
    void grdDBGridChipTypeDblClick(vcl::TObject* Sender);
    // The sub-type row under the cursor becomes the reel setup dialog's preselection, then the
    // dialog shows.
    void grdDBGridSubTypeDblClick(vcl::TObject* Sender);
    void lblTapeDblClick(int station);
    // The running lot's reels of the stations it uses become the form's, to be changed by
    // clearing stations and choosing new reels (scanned, or from the sub-type grid) until OK.
    // With dual lot, the chosen side must have its lot running.
    void btnChangeStationClick(vcl::TObject* Sender);
    void cbRetrieveTHBinSummaryClick(vcl::TObject* Sender);

    // Turns the control codes (expanded by the active aliases, then the code table's commands)
    // into the lot's options: the boxes, the settings' tester activations and the flexible bin
    // switches (with "#C1"/"#C2"), the host-file-link sides' testers, the package, the tags, the
    // yield alert, the PLC link's flags in one step, the E-code into DB51.DBW16 and, with the
    // testers' table on, the SETVAR and datalog modes and which tester links stay connected.
    void ParseControlFile(const AnsiString& codes);
    void RefreshLotButtons();
    void RestoreLastLotSelection();
    void DisableLotButtons();
    void ClearTapeStation(int station);
    void ShowTapeStationStates();
    // The running lot has a reel on tape station 1 to 6.
    bool StationInUse(int station) const;
    // After a reel scanned in a station change: the flexible bins' FC bin number to serial
    // testers 1 and 3 where they test for results only; each tester's answer in the tester log,
    // a refusal also in a box.
    void SendChangedReelFCBins();

    // ---- The new-lot paths (NewLot.cpp) ----
    void NewLotContinueTestProgram();
    void NewLotNewTestProgram(bool scannerLoad);
    void NewLotWithChipTypeInfo();
    void EnterSelectionMode();
    // The new-lot dialog's chip-type filter: the operator's text, matched whole against the
    // field "ChipType" (a bound value, never part of the query's text).
    AnsiString ChipTypeFilter;

    // ---- The lot completion on OK (LotCompletion.cpp) ----
    // A new datalog file on every activated TCP link whose datalog option is on, named from the
    // settings' new-lot time stamp and lot number.
    void StartLotDatalogs();
    // The chosen chip type's record into the four tester edits, then its programs to each
    // activated tester with the boxes; false (with a box) at the first failure.
    bool UploadTestProgramsForNewLot();
    // The lot-start handshake of the lot's side ("B": DB52.DBX151.4; "A" or none: DBX151.3; any
    // other side: no bit), then DB52 written.
    void LotStartHandshakeOfSide(const AnsiString& side);
    // The main window's lot-active state as the lot start last set it (the worker thread's
    // cycle reads it through the program's binding).
    bool LotActive() const { return lotActive_; }
    // The lot marked active or not, here and on the main window (SetLotActive); the end lot
    // marks it inactive.
    void MarkLotActive(bool active);

    // ---- The host-driven new lots (RemoteNewLot.cpp) ----
    // Result codes: 0 lot created, 2 a lot still open, 3 yield read failed, 4 chip type not found,
    // 5 to 7 vision new lot failed, 8 tester files or upload failed, 11 to 16 lot-ID refused, 99
    // any other failure (the host always gets an answer; the links' answer for no lot start).
    int RemoteNewLot(const AnsiString& chipType, const AnsiString& lotId, const AnsiString& side,
                     const AnsiString& employeeId, const AnsiString& productNo,
                     const AnsiString& grouping);
    int RemoteReRegisterChipType(const AnsiString& chipType, const AnsiString& side);
    // The QM host's pre-run of a chip type on side A, under the lot number "PreRun": 0, or 2 a
    // lot still open, 3 yield read failed, 4 chip type not found, 8 tester files missing, 99
    // any other failure.
    int RemotePreRunBeginLot(const AnsiString& chipType);
    // A lot still open on the current side, which a host's new lot is refused for (code 2)
    // before anything of the running lot is changed.
    bool HostLotOpen() const { return LotOpen(); }
    // The same for a host's order of `side`: with dual lot, the side the lot would be started on
    // (the QM host's orders name none and start on side A), not the one the operator last chose.
    bool HostLotOpenOnSide(const AnsiString& side) const
    {
        if (Links.DualLotActive && Links.DualLotActive() && Links.SideLotOpen)
            return Links.SideLotOpen(side);
        return LotOpen();
    }
    // Whether the lot is the station's lot and a host link's side holds it (the caller has
    // found the side's lot open).
    bool HostLotRunning(const AnsiString& lotId) const;
    int RegisterRemoteLotId(const AnsiString& lotId);
    int RemoteSecsGemNewLot(const AnsiString& chipType, const AnsiString& lotId,
                            const AnsiString& side, const AnsiString& productNo);
    int OfflineSecsGemNewLot(const AnsiString& chipType, const AnsiString& lotId,
                             const AnsiString& side, const AnsiString& productNo);
    int RegisterSecsGemLotId(const AnsiString& lotId);
    bool LoadTesterFilesOfChipType();
    // ---- The test programs of a continued lot and the control codes' restart (Uploads.cpp) ----
    // The form's chip type, control codes and four programs must be the running lot's and the
    // product directory's (a box names the first that is not); then each activated tester takes
    // its program, with the boxes, the full bin map asked once tester 2 has its program
    // (RequestFullBinMapIfWanted). False at the first refusal or failed upload.
    bool UploadTestProgramsForContinue();
    // A continued program's request for the host's full bin map, once tester 2 has its program:
    // with the sorter's flexible bins on, no pre-run on side 1 and no map held, over the QM link
    // while it is activated, else over tester 2's link.
    void RequestFullBinMapIfWanted();
    // "#C1" (or, without it, "#C2") new in the codes against the running lot's: the box that the
    // program will close, the codes parsed and the chip type's four programs into the edits;
    // true when the program is to close after OK. Without such a change: false, and no restart
    // pending.
    bool CheckControlFileRestart(const AnsiString& codes);
    void CloseProductDirectory();
    void btnSecsGemNewLotClick(vcl::TObject* Sender);
    static constexpr int kRemoteLotFailed = 99;
    // Why the last host lot was refused (code 3), as the operator's New Lot box tells it; empty
    // when the code's own text is the reason (the yield counts could not be read).
    AnsiString HostLotRefusal;

    // ---- End of a lot (EndLotModule.cpp, EndLotTemplates.cpp) ----
    // 1 when the lot was ended; 0 when the operator refused, a step failed or the QM host took
    // the lot as a combined lot. The SECS/GEM form also clears both end-lot flags at its end.
    int RunEndLotModule(bool noConfirm);
    // A lot close that a stop (a kill, a power cut) cut short once it had begun: its steps still
    // to run, taken once after the restart (the soft PLC initialised) and before any lot start
    // or end, without telling the host file link or the lot history a second time. True when
    // it completed one.
    bool CompleteInterruptedEndLot();
    int RunSecsGemEndLot(bool noConfirm);
    // The operator's or the machine's SECS/GEM end lot: `EndLotInProgress` up while it runs, and
    // down again when the lot stays open (refused, cancelled, combined), so the host's lot abort
    // is taken again. A call while an end lot runs does nothing.
    int RunOperatorSecsGemEndLot(bool noConfirm);
    // The per-lot datalog files of the TCP links closed.
    void CloseLotDatalogs();
    // Made at the first report: the report's text for the print dialog's job.
    vcl::TRichEdit* TRichEditGenericReport = nullptr;
    vcl::TPrintDialog* PrintDialog1 = nullptr;

private:
    // The create-new-lot dialog registers the new lot's number and writes its operator, shift
    // and quantity into the settings; a new lot that then does not start gives both back, so the
    // number is free again and the record is the open lot's as it was.
    struct LotRecord {
        AnsiString operatorId, shiftId, inputQuantity;
    };
    LotRecord KeptLotRecord;
    AnsiString HeldLotNo;  // the new lot's number until the lot starts
    void GiveBackNewLot();
    enum class HostKind { Qm, SecsGemRemote, SecsGemOffline };
    int HostNewLot(HostKind kind, const AnsiString& chipType, const AnsiString& lotId,
                   const AnsiString& side, const AnsiString& productNo);
    int HostNewLotSteps(HostKind kind, const AnsiString& chipType, const AnsiString& lotId,
                        const AnsiString& side, const AnsiString& productNo);
    void PrepareForHostLot(const AnsiString& trace);
    // The machine held and the product directory opened for a host's lot; false when the
    // directory cannot be read.
    bool HoldAndOpenDirectory();
    // Locates the chip type and loads it into the edits (the host lots' steps 12 and 13).
    bool LoadHostChipType(const AnsiString& chipType, const AnsiString& trace);
    int HostVisionNewLot(const AnsiString& side, const AnsiString& chipType,
                         const AnsiString& productNo);
    void HostLotSettings(bool newLot, const AnsiString& lotId);
    // The lot-creation sequence of OK (the defaults) and its differences for the chip-type
    // filter's new lot; false: a refused step ended it.
    struct TLotCreation {
        AnsiString scanCancelCaption = "Barcode - ChipType Selection";
        bool cancelOnScanCancel = false;
        bool bothVisions = false;  // the twin's two visions at once, with boxes
        AnsiString visionBoxCaption;
        bool alwaysLock = false;
        bool clearBpl = true;
        bool trolleyAndSetValues = true;
        bool event101 = false;
        bool lotActive = true;  // the lot marked active, the end-lot flags cleared
    };
    // An operator's new lot the host link did not take (refused's text in a box): its number
    // goes back, the machine stays held and the form shows the lot it showed before.
    void RefuseHostLinkLot(const AnsiString& refused);
    bool RunLotCreation(const TLotCreation& v);
    void SaveSettingsAndLabels();
    void SelectionToSettings();  // the six edits into the settings
    void TellMachineStatistics();
    void LoadChipTypeRecord(const AnsiString& chipType, const TChipTypeRecord& record);
    void CompleteStationChange();  // OK mode 1
    // 0 when every changed station's settings were taken, else the station the soft PLC
    // refused (its box shown), negative when it took the settings but refused the reel abort;
    // the stations from it on keep their flags.
    int SendChangedTapeSettings(bool newLot);
    void ResetScannerLog(bool clearBpl);
    bool VisionNewLotOfOK(bool both, const AnsiString& boxCaption);
    void NewLotSettings(bool fromEdits);
    void OrvoNetLog(const AnsiString& text);
    void NewTestProgramSteps(bool scannerLoad);
    bool lotActive_ = false;
    int RunEndLot(bool noConfirm, bool secsGem);
    bool SettleLotOverQMLink(bool secsGem);
    bool SettleLotOverTesterLink(bool secsGem, std::optional<bool>& stored);
    bool SendTHBinSummary();
    void EndSide1Prerun();
    // The closing sequence, from the first step the durable mark does not record as done
    // (doneStage 0: none); resumed: completing a close a stop cut short.
    void CloseLot(bool secsGem, int doneStage = 0, bool resumed = false);
    bool interruptedCloseChecked_ = false;
    void EndVisionLot(const AnsiString& lot, const AnsiString& tcpCaption);
    void WriteTemplateReports();
    void PrintTemplateReport(const AnsiString& file);
    bool endLotRunning_ = false;
    void LoadRunningLotSelection();
    void LockSelection();  // the six edits read-only, both grids disabled
    // Slot 1 to 8 emptied; stations 1 to 6 take their leader and trailer from the settings.
    void ResetStationSlot(int station);
    void LookUpPreviousChipType(bool refreshButtons);
    controlfile::Machine MachineInfo() const;
    bool LotOpen() const { return Links.LotOpen && Links.LotOpen(); }
    bool QMMaster() const { return Links.QMMasterActivated && Links.QMMasterActivated(); }
    controlfile::Options parsed_;
    std::unique_ptr<vcl::TForm> summaryRoot_;  // the first summary window, owner of the rest
};

extern TfrmStartLot* frmStartLot;

// The end of a lot on the variant program: the End Lot button, the settling of the lot with the
// QM master host (over its TCP link or a tester link), the SECS/GEM form of the module and the
// closing sequence both share: reports, counts, host file link, vision, bin scans, machine
// statistics, temperatures, event 102, DB52's lot bits, log copies and the lot datalogs.
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "dblink/BinBarcode.h"
#include "model/FlexiBin.h"
#include "model/QuelmMaster.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PLCUserSettings.h"
#include "station/EndLotStore.h"
#include "station/MotionHold.h"
#include "ui/setup/SetupLinks.h"
#include "station/Station.h"
#include "ui/lot/EndLotBinScan.h"
#include "ui/lot/StartLot.h"

#include <cstdint>
#include <exception>
#include <vector>

namespace {

using vcl::MB_ICONERROR;
using vcl::MB_ICONWARNING;
using vcl::MB_OK;

void Box(const AnsiString& text, const AnsiString& caption, int flags = MB_OK)
{
    vcl::Dialogs::MessageBox(text, caption, flags);
}
void ErrorBox(const AnsiString& text, const AnsiString& caption)
{
    Box(text, caption, MB_OK | MB_ICONERROR);
}
void WarningBox(const AnsiString& text, const AnsiString& caption)
{
    Box(text, caption, MB_OK | MB_ICONWARNING);
}

AnsiString Msg(int n) { return CStringTable::LoadStr(n); }

template <class F, class... A>
void Call(const F& f, A&&... a)
{
    if (f) f(std::forward<A>(a)...);
}

template <class F>
bool Ask(const F& f)
{
    return f && f();
}

// DB52's handshake groups and masks the end of a lot clears.
constexpr int kPrerunGroup = 0;
constexpr std::uint8_t kPrerunMask = 1;
constexpr int kLotSideGroup = 1;
constexpr std::uint8_t kLotSideA = 8, kLotSideB = 16;
constexpr int kDetapeGroup = 4;
constexpr int kReelScannedGroup = 10;
constexpr int kPauseMs = 1000;
constexpr const char* kMachineStillRuns =
    "The machine is still running and does not stop ! Please STOP machine first before end lot !";

constexpr const char* kCombineSuccess =
    "Combined Lot Success!! Machine ready to run!! Please register lot at QM.";

// The captions of the two modules' boxes: the plain module's, and the SECS/GEM module's.
struct Captions {
    const char* confirm;
    const char* qmDisconnected;
    const char* tcpDialogAbort;
    const char* tcpCombine;
    const char* tcpEnd;
    const char* testerDialogAbort;
    const char* noTesterLink;
    const char* combineSummary;
    const char* combineDone;
    const char* combineNotSent;
    const char* combineNotAcked;
    const char* endSummary;
    const char* endNotSent;
    const char* endNotAcked;
    const char* visionTcp;
    const char* completed;
};

constexpr Captions kPlain{
    "Machine End Lot",
    "TH-QM End Lot Communication",
    "TH-QM End Lot - Process Abort",
    "TH-QM Combine Lot Communication",
    "TH-QM End Lot Communication",
    "TH-QM Combine Lot - Process Abort",
    "TH-QM Combine Lot Communication - No Active Link",
    "TH-QM Combine Lot Communication",
    "TH-QM Combine Lot Communication",
    "TH-QM Combine Lot Communication",
    "TH-QM Combine Lot Communication",
    "TH-QM End Lot Communication",
    "TH-QM End Lot Communication",
    "TH-QM End Lot Communication",
    "TH-Vision End Lot Communication",
    "Machine End Lot",
};

constexpr Captions kSecsGem{
    "SECSGEM - Machine End Lot",
    "SECSGEM -  TH-QM End Lot Communication",
    "SECSGEM - TH-QM Lot Communication - Process Abort",
    "SECSGEM - TH-QM Combine Lot Communication",
    "SECSGEM - TH-QM End Lot Communication",
    "SECSGEM - TH-QM Lot Communication - Process Abort",
    "SECSGEM - TH-QM Lot Communication (No Active Link)",
    "SECSGEM - TH-QM Combine Lot Communication",
    "QM - Combine Lot",
    "SECSGEM - TH-QM Combine Lot Communication",
    "SECSGEM - TH-QM Combine Lot Communication - Process Abort",
    "SECSGEM - TH-QM End Lot Communication - Error",
    "SECSGEM - TH-QM End Lot Communication",
    "SECSGEM - TH-QM End Lot Communication - Process Fail",
    "SECSGEM - TH-Vision End Lot Communication",
    "SECSGEM - TH-QM End Lot Communication",
};

// The QM host's acknowledgement of a lot's end, kept on disk until the lot is closed here: a
// program killed in between closes the lot at its next End Lot without asking the host to end a
// lot it has already ended (a host that refuses that would leave the lot impossible to end).
constexpr const char* kHostSettledValue = "LotEndSettledWithHost";

AnsiString LotKey(const TGlobalVariable* g)
{
    return g ? Trim(g->StartLotNo) + "|" + Trim(g->TimeStampNewLot) : AnsiString();
}

bool HostSettled(const TGlobalVariable* g)
{
    if (!g || Trim(g->StartLotNo).empty()) return false;
    TRegistry reg;
    return reg.OpenKeyReadOnly(g->KeyLastUseData) && reg.ValueExists(kHostSettledValue) &&
           reg.ReadString(kHostSettledValue) == LotKey(g);
}

// An "LE" of the lot sent to the QM host whose verdict was not seen yet (a stop cut its wait
// short, or the wait ran out), kept on disk from before the frame goes out: the host may have
// ended the lot, and refuse to end it again. Its reply names no reason, so a refusal of the lot's
// next "LE" is taken as the end the host already has; a refusal seen here clears it.
constexpr const char* kHostAskedValue = "LotEndAskedOfHost";
// The same for the lot's "LA" (the SECS/GEM host ordered the abort), kept apart from the end's
// mark: the flag of the abort in progress is not on disk, and a restart's End Lot of a lot whose
// abort may have reached the host asks the abort again, not an end the host would refuse.
constexpr const char* kHostAbortAskedValue = "LotAbortAskedOfHost";

bool AskMarked(const TGlobalVariable* g, const char* value)
{
    if (!g || Trim(g->StartLotNo).empty()) return false;
    TRegistry reg;
    return reg.OpenKeyReadOnly(g->KeyLastUseData) && reg.ValueExists(value) &&
           reg.ReadString(value) == LotKey(g);
}

// The lot's request about to go out: on disk first, refused with the settings file's box
// (nothing told yet) when the file takes nothing now.
bool MarkAsk(const TGlobalVariable* g, const char* value, const char* write)
{
    if (!g) return true;
    TRegistry reg;
    if (reg.OpenKey(g->KeyLastUseData, true)) reg.WriteString(value, LotKey(g));
    return setup::EndLotStorable(write);
}

bool HostAsked(const TGlobalVariable* g) { return AskMarked(g, kHostAskedValue); }
bool MarkHostAsked(const TGlobalVariable* g)
{
    return MarkAsk(g, kHostAskedValue, "lot end asked of host");
}
bool HostAbortAsked(const TGlobalVariable* g) { return AskMarked(g, kHostAbortAskedValue); }
bool MarkHostAbortAsked(const TGlobalVariable* g)
{
    return MarkAsk(g, kHostAbortAskedValue, "lot abort asked of host");
}

// Both asks' marks; on disk with the caller's flush.
void ForgetHostAsked(const TGlobalVariable* g)
{
    if (!g) return;
    TRegistry reg;
    if (!reg.OpenKey(g->KeyLastUseData, false)) return;
    for (const char* name : {kHostAskedValue, kHostAbortAskedValue})
        if (reg.ValueExists(name)) reg.DeleteValue(name);
}

// The host's end (settled) on disk before anything else of the close, the ask's mark with it;
// false when the settings file did not take it.
bool MarkHostSettled(const TGlobalVariable* g, bool settled)
{
    if (!g) return true;
    TRegistry reg;
    if (!reg.OpenKey(g->KeyLastUseData, true)) return false;
    if (settled)
        reg.WriteString(kHostSettledValue, LotKey(g));
    else if (reg.ValueExists(kHostSettledValue))
        reg.DeleteValue(kHostSettledValue);
    ForgetHostAsked(g);
    return registry::Store::MakeDurable(settled ? "lot end settled with host"
                                                : "lot end settle cleared");
}

// How far the closing sequence got, kept on disk from its start until the operator is told the
// lot is closed: a restart finds the lot closed on the host link's side (its end saved before
// anything announced it) and runs the steps still owed, once.
constexpr const char* kCloseLotValue = "LotCloseUnfinished";
constexpr const char* kCloseStageValue = "LotCloseUnfinishedStage";
constexpr const char* kCloseSecsGemValue = "LotCloseUnfinishedSecsGem";
// A dual lot's side: the restart goes on closing that side's lot, whichever side it makes current.
constexpr const char* kCloseSideValue = "LotCloseUnfinishedSide";
enum CloseStage : int {
    kCloseBegun = 1,
    kCloseRecorded = 2,    // the FC bin, the template reports, the count engine's end of lot
    kCloseHostClosed = 3,  // the host file link's end of lot and its upload
    kCloseVisionTold = 4,  // the visions' end of lot
    kCloseStatsClosed = 5  // the daily line, the bin scans, the machine statistics
};

// False when the settings file did not take the mark (and what the close stored before it).
bool MarkClose(const TGlobalVariable* g, int stage, bool secsGem, const AnsiString& side)
{
    if (!g) return true;
    try {
        TRegistry reg;
        if (!reg.OpenKey(g->KeyLastUseData, true)) return false;
        reg.WriteString(kCloseLotValue, LotKey(g));
        reg.WriteInteger(kCloseStageValue, stage);
        reg.WriteBool(kCloseSecsGemValue, secsGem);
        reg.WriteString(kCloseSideValue, side);
    } catch (const ERegistryException&) {
        // Not taken: a restart would not know how far the close got.
        return false;
    }
    static const char* const steps[] = {"lot close",
                                        "lot close begun",
                                        "lot close recorded",
                                        "lot close host closed",
                                        "lot close vision told",
                                        "lot close stats closed"};
    return registry::Store::MakeDurable(
        stage >= kCloseBegun && stage <= kCloseStatsClosed ? steps[stage] : steps[0]);
}

// The mark's removal; on disk with the next flush.
void ClearCloseMark(const TGlobalVariable* g)
{
    if (!g) return;
    try {
        TRegistry reg;
        if (!reg.OpenKey(g->KeyLastUseData, false)) return;
        for (const char* name :
             {kCloseLotValue, kCloseStageValue, kCloseSecsGemValue, kCloseSideValue})
            if (reg.ValueExists(name)) reg.DeleteValue(name);
    } catch (const ERegistryException&) {
    }
}

// The stage reached by the close of the settings' lot; 0 when none is owed.
int OwedCloseStage(const TGlobalVariable* g, bool& secsGem, AnsiString* side = nullptr)
{
    if (!g) return 0;
    try {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(g->KeyLastUseData) || !reg.ValueExists(kCloseStageValue) ||
            !reg.ValueExists(kCloseLotValue) || reg.ReadString(kCloseLotValue) != LotKey(g))
            return 0;
        secsGem = reg.ValueExists(kCloseSecsGemValue) && reg.ReadBool(kCloseSecsGemValue);
        if (side && reg.ValueExists(kCloseSideValue)) *side = reg.ReadString(kCloseSideValue);
        return reg.ReadInteger(kCloseStageValue);
    } catch (const ERegistryException&) {
        return 0;
    }
}

}  // namespace

namespace endlot {

bool EndLotOwed(const TGlobalVariable* g, const AnsiString& hostLot)
{
    // The close ends whichever lot the current side holds (its host-link end asks only whether
    // a lot is open there), so the mark of the station's lot is the side's.
    bool secsGem = false;
    const int stage = OwedCloseStage(g, secsGem);
    return !Trim(hostLot).empty() && stage >= kCloseBegun && stage < kCloseHostClosed;
}

}  // namespace endlot

bool TfrmStartLot::CompleteInterruptedEndLot()
{
    if (interruptedCloseChecked_ || endLotRunning_) return false;
    interruptedCloseChecked_ = true;
    bool secsGem = false;
    AnsiString side;
    const int stage = OwedCloseStage(Links.Settings, secsGem, &side);
    if (stage < kCloseBegun) return false;
    // A dual lot's close goes on on the side it was closing, not on the side the start-up made
    // current: the other side may hold a lot of its own, still running.
    if (!side.empty() && Ask(Links.DualLotActive)) Call(Links.SelectDualLotSide, side, true);
    endLotRunning_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{endLotRunning_};
    // The close's boxes and waits run the message loop: the machine is held meanwhile, so no
    // unit goes into the lot after its counts were read.
    const station::MotionHold motion("end lot");
    if (StationErrorHistory())
        StationErrorHistory()->AddLine(DateTimeToStr(rtl::CurrentClock().Now()) +
                                       "@# : KAVRON (StartLotForm): Lot " +
                                       Links.Settings->StartLotNo +
                                       " End : completing the end lot cut short by the last stop");
    CloseLot(secsGem, stage, true);
    return true;
}

// ---- End Lot button ----

void TfrmStartLot::btnEndLotClick(vcl::TObject*)
{
    if (StationErrorHistory())
        StationErrorHistory()->AddLine(
            DateTimeToStr(rtl::CurrentClock().Now()) +
            "@# : 1676 : KAVRON (StartLotForm): End lot button is press !");
    // An end lot, or a label before its clear, under way: this one waits for it.
    if (station::RefuseMotion("End Lot")) return;
    CPLCUserSettings* db52 = Links.UserSettings;
    if (Ask(Links.DetapeActivated) && db52) {
        for (int d = 1; d <= 3; ++d) {
            if (!db52->GetHandshakeBit(kDetapeGroup, std::uint8_t(2u << d))) continue;
            const AnsiString name = "Detape" + IntToStr(d);
            Box(name + " must manual abort first before proceed to end lot !!", name + " Abort");
            return;
        }
    }
    const CBinBarcode* barcode = Links.BinBarcode ? Links.BinBarcode() : nullptr;
    if (barcode && barcode->ActivateTrolleyExchange && !barcode->IsTrolleyScanListEmpty()) {
        Box("Please complete previous lot bin scan before end this lot !!",
            "Trolley Exchange - End Lot For Previous Bin Scan");
        return;
    }
    if (!QMMaster()) {
        RunEndLotModule(false);
        return;
    }
    if (Ask(Links.PrerunActive)) {
        Call(Links.EndPreRunLot);
        return;
    }
    if (Ask(Links.SecsGemActivated)) {
        if (SecsGemAbortInProgress) {
            ErrorBox("Unable to perform End Lot as machine is perfoming SECSGEM Lot Abort now !",
                     "SECSGEM - End Lot");
            return;
        }
        RunOperatorSecsGemEndLot(false);
        return;
    }
    RunEndLotModule(false);
}

// ---- The modules ----

int TfrmStartLot::RunEndLotModule(bool noConfirm) { return RunEndLot(noConfirm, false); }

int TfrmStartLot::RunSecsGemEndLot(bool noConfirm) { return RunEndLot(noConfirm, true); }

int TfrmStartLot::RunOperatorSecsGemEndLot(bool noConfirm)
{
    // The running end lot owns the flag.
    if (endLotRunning_) return 0;
    EndLotInProgress = true;
    const int ended = RunSecsGemEndLot(noConfirm);
    // Left up, the flag would refuse the host's lot abort until the next lot.
    if (ended == 0) EndLotInProgress = false;
    return ended;
}

int TfrmStartLot::RunEndLot(bool noConfirm, bool secsGem)
{
    // A close the last stop cut short is completed, not begun again.
    if (CompleteInterruptedEndLot()) {
        if (secsGem) {
            EndLotInProgress = false;
            SecsGemAbortInProgress = false;
        }
        return 1;
    }
    // The module's boxes and waits run the message loop: an end lot asked for meanwhile (the
    // host's abort, the watcher) does not end the same lot twice.
    if (endLotRunning_) return 0;
    // Every caller comes here (End Lot, New Lot, the watcher, the host's end and abort): a lot
    // ended inside another step's wait (a bag's label before its clear, a continue's upload, a
    // host's start) would close the lot under the step that still counts on it.
    if (station::RefuseMotion(secsGem ? "SECSGEM - End Lot" : "End Lot")) return 0;
    endLotRunning_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{endLotRunning_};
    // The close's boxes and waits run the message loop: the machine is held meanwhile, so no
    // unit goes into the lot after its counts were read.
    const station::MotionHold motion("end lot");

    const Captions& c = secsGem ? kSecsGem : kPlain;
    if (!noConfirm &&
        vcl::Dialogs::MessageBox("Are you sure want to End Lot?", c.confirm,
                                 vcl::MB_YESNO | vcl::MB_ICONINFORMATION) != vcl::IDYES) {
        WarningBox(Msg(3004), c.confirm);
        RefreshLotButtons();
        return 0;
    }
    // A machine that still runs goes on sorting units into a lot already ended, and the next
    // lot's start clears them: the lot ends only once the machine stands.
    // A lost link says nothing of the machine: the stop request may never have reached it.
    if (Links.HoldMachineStopped && !Links.HoldMachineStopped()) {
        if (Ask(Links.PlcLinkLost))
            ErrorBox(Msg(1302), "End Lot - PC<>PLC Link");
        else
            ErrorBox(kMachineStillRuns, "End Lot - Machine Running");
        RefreshLotButtons();
        return 0;
    }
    // Nothing is told of the end yet: a settings file that takes nothing now refuses it here,
    // before the point from which the end can only go on.
    if (!setup::EndLotStorable()) {
        RefreshLotButtons();
        return 0;
    }
    Call(Links.CancelPrerun);
    if (QMMaster() && !HostSettled(Links.Settings)) {
        // Over a tester link the host's end is stored as its command leaves (stored set then).
        std::optional<bool> stored;
        const bool settled = Ask(Links.QMLinkActivated) ? SettleLotOverQMLink(secsGem)
                                                        : SettleLotOverTesterLink(secsGem, stored);
        if (!settled) return 0;
        // The host has ended the lot: a stop from here must not ask it again.
        station::CheckEndStepStored(stored ? *stored : MarkHostSettled(Links.Settings, true),
                                    Links.Settings ? Links.Settings->StartLotNo : AnsiString(),
                                    "the QM host's end of it");
    }
    CloseLot(secsGem);
    if (secsGem) {
        EndLotInProgress = false;
        SecsGemAbortInProgress = false;
    }
    return 1;
}

void TfrmStartLot::EndSide1Prerun()
{
    if (!Ask(Links.Side1PrerunActive)) return;
    if (CPLCUserSettings* db52 = Links.UserSettings) {
        db52->SetHandshakeBit(kPrerunGroup, kPrerunMask, false);
        db52->WriteUserSettings();
    }
    Call(Links.ResetSide1TesterCounters);
}

bool TfrmStartLot::SendTHBinSummary()
{
    AnsiString vision;
    if (Ask(Links.VisionConnected)) {
        AnsiString answer;
        if (Links.RequestVisionBinSummary && Links.RequestVisionBinSummary(answer)) vision = answer;
    }
    const AnsiString summary =
        Links.LotBinSummaryWithVision ? Links.LotBinSummaryWithVision(vision) : AnsiString();
    return Links.SendQMTypedMessage && Links.SendQMTypedMessage("PROTOCOL", summary);
}

bool TfrmStartLot::SettleLotOverQMLink(bool secsGem)
{
    const Captions& c = secsGem ? kSecsGem : kPlain;
    if (!Ask(Links.QMLinkConnected)) {
        ErrorBox("QM TCP Client Link Disconnected !! Please reconnect before end lot !!",
                 c.qmDisconnected);
        return false;
    }
    TGlobalVariable* g = Links.Settings;
    // A lot whose abort went out unanswered before (this run's, or one a stop cut short) is
    // aborted again, whoever ends it now.
    const bool abortAskedBefore = HostAbortAsked(g);
    if ((secsGem && SecsGemAbortInProgress) || abortAskedBefore) {
        // The host ordered the abort: no dialog, the QM host is asked to abort the lot.
        EndSide1Prerun();
        if (!SendTHBinSummary()) {
            ErrorBox("Unable To Send TH Bin Summary To QM",
                     "SECSGEM - TH-QM End Lot Communication");
            return false;
        }
        Call(Links.Pause, kPauseMs);
        const bool endAskedBefore = HostAsked(g);
        if (!abortAskedBefore && !MarkHostAbortAsked(g)) return false;
        if (!Ask(Links.SendQMAbortLot)) {
            const bool refused = Ask(Links.QMAbortLotRefused);
            if (refused && (abortAskedBefore || endAskedBefore)) {
                // The host ended or aborted the lot on the ask whose verdict was never seen.
                const char* asked = abortAskedBefore ? "abort" : "end";
                WarningBox("QM refused to abort lot " + (g ? g->StartLotNo : AnsiString()) +
                               ": its " + asked +
                               " was asked of QM before and not answered here, so the lot is "
                               "taken as " +
                               (abortAskedBefore ? "aborted" : "ended") +
                               " by QM.\r\nPlease check the lot at QM.",
                           "SECSGEM - TH-QM Abort Lot Communication");
                return true;
            }
            if (refused) {
                ForgetHostAsked(g);
                registry::Store::MakeDurable("lot abort ask refused");
            }
            ErrorBox(
                "Unable to receive lot abort acknowledgement by QM !\r\nPlease manually end "
                "lot from TH again !",
                "SECSGEM - TH-QM Abort Lot Communication");
            return false;
        }
        return true;
    }
    bool combine = false;
    if (!Links.ShowLotCombine || !Links.ShowLotCombine(combine)) {
        WarningBox(Msg(1217), c.tcpDialogAbort);
        return false;
    }
    EndSide1Prerun();
    if (combine) {
        if (!SendTHBinSummary()) {
            ErrorBox("Unable To send TH Bin Summary to QM !!", c.tcpCombine);
            return false;
        }
        Call(Links.Pause, kPauseMs);
        if (Ask(Links.SendQMCombineLot))
            Call(Links.PostProgramError, kCombineSuccess);
        else
            ErrorBox("Unable to send Lot Combine command to QM !!", c.tcpCombine);
        return false;  // a combined lot stays open
    }
    if (!SendTHBinSummary()) {
        ErrorBox("Unable To Send TH Bin Summary To QM", c.tcpEnd);
        return false;
    }
    Call(Links.Pause, kPauseMs);
    const bool askedBefore = HostAsked(g);
    if (!askedBefore && !MarkHostAsked(g)) return false;
    if (!Ask(Links.SendQMEndLot)) {
        const bool refused = Ask(Links.QMEndLotRefused);
        if (refused && askedBefore) {
            // The lot's "LE" went out before and its verdict was never seen: the host ended the
            // lot then, else the lot could never be ended here.
            WarningBox("QM refused to end lot " + (g ? g->StartLotNo : AnsiString()) +
                           " again: its end was asked of QM before and not answered here, so "
                           "the lot is taken as ended by QM.\r\nPlease check the lot at QM.",
                       c.tcpEnd);
            return true;
        }
        // A refusal seen is the host's verdict on this ask; a time-out leaves it unknown.
        if (refused) {
            ForgetHostAsked(g);
            registry::Store::MakeDurable("lot end ask refused");
        }
        ErrorBox("Unable to perform End Lot operation by QM !", c.tcpEnd);
        return false;
    }
    return true;
}

bool TfrmStartLot::SettleLotOverTesterLink(bool secsGem, std::optional<bool>& stored)
{
    const Captions& c = secsGem ? kSecsGem : kPlain;
    bool combine = false;
    if (!Links.ShowLotCombine || !Links.ShowLotCombine(combine)) {
        WarningBox(Msg(1217), c.testerDialogAbort);
        return false;
    }
    EndSide1Prerun();
    const bool sideB = Ask(Links.DualLotActive) && Links.DualLotSide && Links.DualLotSide() != "A";
    IQMHostLink* link = Links.ChooseQMTesterLink ? Links.ChooseQMTesterLink(sideB) : nullptr;
    if (!link) {
        ErrorBox(Msg(524), c.noTesterLink);
        return false;
    }
    CQuelmMaster* master = Links.QuelmMaster;
    if (!master) {
        ErrorBox(Msg(619), c.endNotSent);
        return false;
    }
    master->SetLink(link);
    if (master->CombinedLot) {
        if (!Ask(Links.EndLotForMasterHost)) {
            ErrorBox(Msg(354), c.combineSummary);
            return false;
        }
        Box(Msg(353), c.combineDone);
        Call(Links.Pause, kPauseMs);
        if (!master->CombineLot()) {
            ErrorBox(Msg(619), c.combineNotSent);
            return false;
        }
        if (master->TakeCommandAcknowledged())
            Call(Links.PostProgramError, kCombineSuccess);
        else
            ErrorBox(Msg(1218), c.combineNotAcked);
        return false;
    }
    if (!Ask(Links.EndLotForMasterHost)) ErrorBox(Msg(354), c.endSummary);
    Call(Links.Pause, kPauseMs);
    if (Ask(Links.DetapeActivated)) {
        if (Links.WriteEndLotDetapeSummary && !Links.WriteEndLotDetapeSummary())
            ErrorBox("Fail to compile current Detape Lot Summary !!",
                     "KAVRON - Current Detape Lot Summary");
        if (Links.CopyDetapeSummaryToHost && !Links.CopyDetapeSummaryToHost())
            ErrorBox("Fail to compile Detape Lot Summary !!", "KAVRON - Detape Lot Summary");
        if (Links.SendDetapeSummaryToQMHost && Links.SendDetapeSummaryToQMHost(link))
            Box("Detape Summary success send to QM, proceed to End Lot!!",
                "KAVRON - Detape Lot Summary");
        else
            ErrorBox(
                "Fail to send current Detape Lot Summary to QM !!\nDetape Summary will be "
                "transmit by File Transfer method via TH Protocol Folder !!",
                "QM - Detape Lot Summary");
        Call(Links.Pause, kPauseMs);
    }
    // An end-lot command that did not go out stops here: the QM host still holds the lot open,
    // and ending it on this side alone would leave the two apart. The host answers nothing on
    // the tester's line and ends the lot as the command reaches it: its end is stored the moment
    // the command has left, before it counts as told, so a restart does not ask it again.
    if (!master->EndLot([&] { stored = MarkHostSettled(Links.Settings, true); })) {
        ErrorBox(Msg(619), c.endNotSent);
        return false;
    }
    if (!master->TakeCommandAcknowledged()) {
        ErrorBox(Msg(1218), c.endNotAcked);
        return false;
    }
    return true;
}

// ---- The closing sequence ----

void TfrmStartLot::CloseLot(bool secsGem, int doneStage, bool resumed)
{
    const Captions& c = secsGem ? kSecsGem : kPlain;
    TGlobalVariable* g = Links.Settings;
    const AnsiString lot = g ? g->StartLotNo : AnsiString();
    const AnsiString chip = g ? g->ChipType : AnsiString();
    setup::EndLotStoreWarning warning(lot);
    const AnsiString side = Links.DualLotSide ? Links.DualLotSide() : AnsiString();
    const auto reached = [&](int stage) {
        warning.Check(MarkClose(g, stage, secsGem, side), "its progress");
    };
    // The host's lot-end event is owed before anything of the close is stored: a kill at any
    // point of it leaves the event to be sent after the restart, never a closed lot without it.
    const bool secsGemLot = Ask(Links.SecsGemActivated);
    // The lot's end time is the close's start, so that the event owed carries it.
    if (g && !resumed) {
        g->TimeStampEndLot = FormatDateTime("YYYYMMDDHHNNSS", rtl::CurrentClock().Now());
        g->SaveLastUseData();
    }
    if (secsGemLot && !resumed) Call(Links.OweSecsGemEvent102);
    if (!resumed) reached(kCloseBegun);
    if (Links.FlexiBin) Links.FlexiBin->SetFCBinNo(0);
    if (doneStage < kCloseRecorded) {
        WriteTemplateReports();
        if (Ask(Links.CountActivated))
            Call(Links.SetCountEndLotInfo,
                 Links.Side1MachineID ? Links.Side1MachineID() : AnsiString(), chip, lot);
        reached(kCloseRecorded);
    }
    if (doneStage < kCloseHostClosed) {
        // A restart finds a lot whose end the host link saved (and so may have told) closed,
        // and leaves its summary as it is; a kill between that save and the history's line
        // leaves the line to write, once.
        if (!resumed || LotOpen())
            Call(Links.HostEndLot, secsGem);
        else
            Call(Links.TellHostLotEndedOnce);
        Call(Links.UploadHostDataFiles);
        reached(kCloseHostClosed);
    }
    if (doneStage < kCloseVisionTold) {
        EndVisionLot(lot, c.visionTcp);
        reached(kCloseVisionTold);
    }
    if (g && g->AutoSaveErrorHistoryByDaily && doneStage < kCloseStatsClosed)
        Call(Links.SaveDailyErrorLine, "Lot: " + lot + " End !");
    endlotscan::Inputs scan;
    scan.barcode = Links.BinBarcode ? Links.BinBarcode() : nullptr;
    scan.sorter = Links.BinSorter;
    scan.otherReject = Links.OtherRejectSorter;
    scan.flexiBin = Links.FlexiBin;
    scan.machineType = Links.MachineType ? Links.MachineType() : 0;
    if (Links.TwinBinsPerSide) scan.twinBinsPerSide = Links.TwinBinsPerSide();
    scan.lotNo = lot;
    scan.chipType = chip;
    if (endlotscan::ListBinScans(scan) == endlotscan::Form::Normal &&
        !scan.barcode->IsScanListEmpty())
        Call(Links.ShowBinScanDialog);
    if (doneStage < kCloseStatsClosed) {
        Call(Links.MachineStatsEndLot);
        reached(kCloseStatsClosed);
    }
    if (Ask(Links.ShinkoActivated) && g) {
        const bool on[6] = {g->ActivatedTS1, g->ActivatedTS2, g->ActivatedTS3,
                            g->ActivatedTS4, g->ActivatedTS5, g->ActivatedTS6};
        for (int n = 1; n <= 6; ++n)
            if (on[n - 1]) Call(Links.ReadTapePresentValue, n);
    }
    // The event goes once: a link that connected since the close began (a restart's, say) has
    // sent it already, and a close resumed after it tells the host nothing more.
    const bool owed = secsGemLot && Ask(Links.SecsGemEvent102Owed);
    // Stored at once: a program ended by a stop request never reaches the main window's close.
    if (g) {
        // A close begun before its end time was kept at its start takes it now.
        if (g->TimeStampEndLot.empty())
            g->TimeStampEndLot = FormatDateTime("YYYYMMDDHHNNSS", rtl::CurrentClock().Now());
        // ... and owed again with the close's final values, stored with the close.
        if (owed) Call(Links.OweSecsGemEvent102);
        g->SaveLastUseData();
    }
    // What the end stored is on disk before the host's event and the operator's box tell of it;
    // nothing of the close is owed any longer.
    ClearCloseMark(g);
    warning.Check(registry::Store::MakeDurable("lot close done"), "the lot's end");
    if (owed && Ask(Links.SecsGemConnected)) Call(Links.SendSecsGemEvent102);
    Box(Msg(3003), c.completed);
    RefreshLotButtons();
    CPLCUserSettings* db52 = Links.UserSettings;
    if (db52) {
        db52->SetHandshakeBit(kLotSideGroup, side == "B" ? kLotSideB : kLotSideA, false);
        db52->WriteUserSettings();
    }
    Call(Links.ScannerLogCopy);
    Call(Links.PurgeScannerLogs);
    Call(Links.PurgeMachineReports);
    Call(Links.PurgeTapeStationLogs);
    if (db52 && Ask(Links.ForceNewTapeReelScan)) {
        for (int s = 0; s < 6; ++s)
            db52->SetHandshakeBit(kReelScannedGroup, std::uint8_t(1u << s), false);
        db52->WriteUserSettings();
    }
    CloseLotDatalogs();
    MarkLotActive(false);
    Call(Links.ClearEndLotRunActive);
    MarkHostSettled(g, false);
}

void TfrmStartLot::EndVisionLot(const AnsiString& lot, const AnsiString& tcpCaption)
{
    const TGlobalVariable* g = Links.Settings;
    if (!g) return;
    const int machineType = Links.MachineType ? Links.MachineType() : 0;
    if (machineType == 1) {
        if (g->ActivateVision && g->ActivateVision2)
            Call(Links.VisionEndLotBoth, lot + "(A)", lot + "(B)");
        else if (g->ActivateVision || g->ActivateVision2)
            Call(Links.VisionEndLot, lot);
        return;
    }
    if (g->ActivateVision) {
        Call(Links.VisionEndLot, lot);
    } else if (Ask(Links.VisionConnected)) {
        if (!Ask(Links.VisionEndLotByTcp))
            ErrorBox("Unable to perform vision end lot !\r\nPlease manually end lot from Vision !",
                     tcpCaption);
    }
}

void TfrmStartLot::CloseLotDatalogs()
{
    for (int n = 1; n <= 6; ++n) Call(Links.CloseTesterLotDatalog, n);
    Call(Links.CloseCombineLotDatalog);
    Call(Links.CloseQMLotDatalog);
    Call(Links.CloseSecsGemLotDatalog);
    Call(Links.CloseVisionLotDatalog);
}

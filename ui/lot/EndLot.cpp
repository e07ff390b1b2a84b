// The end of a lot: the operator's End Lot, the QM host's end or combine, the lot's notices to
// testers, host link, lot management, vision, loggers and soft PLC, its reports and its clean-up.
#include "ui/lot/EndLot.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "dblink/BinSlip.h"
#include "hostlink/HostFileLink.h"
#include "model/FlexiBin.h"
#include "model/LotManagement.h"
#include "model/QMHostLink.h"
#include "model/QuelmMaster.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCUserSettings.h"
#include "model/VisionRejectBinSorter.h"
#include "model/CFTVarianceCount.h"
#include "reports/MachineData.h"
#include "ui/lot/StartLot.h"
#include "ui/setup/SetupLinks.h"
#include "station/MotionHold.h"
#include "station/Station.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

void Box(const AnsiString& text, const AnsiString& caption, int flags = vcl::MB_OK)
{
    vcl::Dialogs::MessageBox(text, caption, flags);
}

AnsiString Msg(int n) { return CStringTable::LoadStr(n); }

constexpr const char* kEndLotNotToldToPlc =
    "End lot process completed, but the PLC still sees the lot running: its lot bit in DB52 "
    "could not be cleared !!";

constexpr const char* kMachineStillRuns =
    "The machine is still running and does not stop ! Please STOP machine first before end lot !";

// After a wait of the end lot that ran the message loop: the machine is held still. A stop the
// soft PLC reports is the machine standing; one it does not report (a start at the machine
// itself) is asked again, and told when the machine does not stop. A lost link says nothing of
// the machine and is told by the link's own boxes.
void KeepMachineHeld(TEndLotLinks& L)
{
    if (L.HoldMachineStopped && !L.HoldMachineStopped() && !(L.PlcLinkLost && L.PlcLinkLost()))
        Box(kMachineStillRuns, "End Lot - Machine Running", vcl::MB_OK | vcl::MB_ICONWARNING);
}

AnsiString Stamp()
{
    const TDateTime now = Now();
    return DateToStr(now) + " " + TimeToStr(now);
}

template <class F, class... A>
bool Call(const F& f, A&&... a)
{
    if (!f) return false;
    f(std::forward<A>(a)...);
    return true;
}

template <class F>
bool Ask(const F& f)
{
    return f && f();
}

// An end lot under way, for as long as the object lives. Its boxes and waits run the message
// loop, and the machine is held meanwhile: a run started then would sort units into the lot
// after its counts were read, and the next lot's start would clear them.
class Running {
public:
    explicit Running(bool& flag) : flag_(flag), motion_("end lot") { flag_ = true; }
    ~Running() { flag_ = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    bool& flag_;
    station::MotionHold motion_;
};

// How far an End Lot got, kept on disk from its point of no return until the operator is told it
// is done: a restart finds the lot closed (its end saved before anything announced it) and runs
// the steps still owed, once.
constexpr const char* kEndLotLotValue = "EndLotUnfinishedLot";
constexpr const char* kEndLotSideValue = "EndLotUnfinishedSide";
constexpr const char* kEndLotStageValue = "EndLotUnfinishedStage";
// Set with the committed mark of an end without the QM host, whose testers are told after the
// mark is on disk: a restart finds them still owed the end until it is cleared.
constexpr const char* kEndLotTestersValue = "EndLotUnfinishedTestersOwed";
enum EndLotStage : int {
    kCommitted = 1,    // the testers or the QM host told
    kRecorded = 2,     // the FC bin, the generic reports, the count engine's end of lot
    kHostClosed = 3,   // the lot summary: lot management's or the host link's, and its upload
    kVisionTold = 4,   // the visions' end of lot
    kLogged = 5,       // the history lines, the loggers, datalogs and uploads
    kStatsClosed = 6,  // the machine statistics' lot report and their clear
};

// The flush of each stage's mark, named for the durable-write announcement.
const char* MarkStep(int stage)
{
    static const char* const steps[] = {"end lot",
                                        "end lot committed",
                                        "end lot recorded",
                                        "end lot host closed",
                                        "end lot vision told",
                                        "end lot logged",
                                        "end lot stats closed"};
    return stage >= kCommitted && stage <= kStatsClosed ? steps[stage] : steps[0];
}

// False when the settings file did not take the mark (and what the end stored before it).
bool MarkEndLot(const TGlobalVariable* g, const AnsiString& lot, const AnsiString& side, int stage)
{
    if (!g) return true;
    try {
        TRegistry reg;
        if (!reg.OpenKey(g->KeyLastUseData, true)) return false;
        reg.WriteString(kEndLotLotValue, lot);
        reg.WriteString(kEndLotSideValue, side);
        reg.WriteInteger(kEndLotStageValue, stage);
    } catch (const ERegistryException&) {
        // Not taken: a restart would not know how far the end got.
        return false;
    }
    return registry::Store::MakeDurable(MarkStep(stage));
}

// The mark's removal; on disk with the next flush.
void ClearEndLotMark(const TGlobalVariable* g)
{
    if (!g) return;
    try {
        TRegistry reg;
        if (!reg.OpenKey(g->KeyLastUseData, false)) return;
        for (const char* name :
             {kEndLotLotValue, kEndLotSideValue, kEndLotStageValue, kEndLotTestersValue})
            if (reg.ValueExists(name)) reg.DeleteValue(name);
    } catch (const ERegistryException&) {
    }
}

// The testers owed the end (true) or told it (false); written with the next flush.
void NoteTestersOwed(const TGlobalVariable* g, bool owed)
{
    if (!g) return;
    try {
        TRegistry reg;
        if (!reg.OpenKey(g->KeyLastUseData, true)) return;
        if (owed)
            reg.WriteBool(kEndLotTestersValue, true);
        else if (reg.ValueExists(kEndLotTestersValue))
            reg.DeleteValue(kEndLotTestersValue);
    } catch (const ERegistryException&) {
    }
}

bool TestersOwed(const TGlobalVariable* g)
{
    if (!g) return false;
    try {
        TRegistry reg;
        return reg.OpenKeyReadOnly(g->KeyLastUseData) && reg.ValueExists(kEndLotTestersValue) &&
               reg.ReadBool(kEndLotTestersValue);
    } catch (const ERegistryException&) {
        return false;
    }
}

bool ReadEndLotMark(const TGlobalVariable* g, AnsiString& lot, AnsiString& side, int& stage)
{
    if (!g) return false;
    try {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(g->KeyLastUseData) || !reg.ValueExists(kEndLotStageValue))
            return false;
        lot = reg.ValueExists(kEndLotLotValue) ? reg.ReadString(kEndLotLotValue) : AnsiString();
        side = reg.ValueExists(kEndLotSideValue) ? reg.ReadString(kEndLotSideValue) : AnsiString();
        stage = reg.ReadInteger(kEndLotStageValue);
        return stage >= kCommitted;
    } catch (const ERegistryException&) {
        return false;
    }
}

}  // namespace

namespace endlot {

bool EndLotOwed(const TGlobalVariable* g, const AnsiString& hostLot)
{
    AnsiString lot, side;
    int stage = 0;
    if (!ReadEndLotMark(g, lot, side, stage) || stage >= kHostClosed) return false;
    const AnsiString id = Trim(hostLot);
    return !id.empty() && (id == lot || (!side.empty() && id == lot + "_Side" + side));
}

AnsiString BinLabel(int machineType, int n, int twinSplit)
{
    int split = 0;
    if (machineType == 1)
        split = twinSplit;
    else if (machineType == 2)
        split = 64;
    else if (machineType == 5)
        split = 128;
    if (split <= 0) return IntToStr(n);
    return n <= split ? "A" + IntToStr(n) : "B" + IntToStr(n - split);
}

bool MatchesMask(const AnsiString& name, const AnsiString& mask)
{
    // Iterative "*"/"?" match with one back-track point, as the file system's own masks.
    size_t n = 0, m = 0, star = AnsiString::npos, mark = 0;
    const auto same = [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) ==
               std::toupper(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || same(mask[m], name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            mark = n;
        } else if (star != AnsiString::npos) {
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

std::vector<AnsiString> DeleteWorkingFiles(const AnsiString& mask)
{
    namespace fs = std::filesystem;
    std::vector<AnsiString> deleted;
    std::error_code ec;
    for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        const AnsiString name = it->path().filename().string();
        // Hidden files stay, as the folder search of the system skips them.
        if (name.empty() || name[0] == '.') continue;
        std::error_code kind;
        if (!it->is_regular_file(kind) || !MatchesMask(name, mask)) continue;
        std::error_code gone;
        if (fs::remove(it->path(), gone)) deleted.push_back(name);
    }
    return deleted;
}

}  // namespace endlot

// ---- The module ----

int TfrmStartLot::RunEndLotModule(bool noConfirm)
{
    // The module's boxes and pauses run the message loop: a timer or a queued call may ask for
    // the end of the lot again meanwhile. The lot being ended is not ended twice.
    if (EndLotInProgress) return 0;
    // Every caller comes here (End Lot, New Lot, the watcher, the bin slip's give-up): a lot
    // ended inside another step's wait (a bag's label before its clear, a continue's upload)
    // would close the lot under the step that still counts on it.
    if (station::RefuseMotion("End Lot")) return 0;
    // An end the last stop cut short is completed, not begun again: the testers and the QM host
    // have been told of it already.
    if (CompleteInterruptedEndLot()) return 1;
    const Running running(EndLotInProgress);

    RefreshMachineInfo();
    TEndLotLinks& L = EndLotLinks;
    TGlobalVariable* g = Settings;
    const AnsiString lot = g ? g->StartLotNo : AnsiString();

    // 1. Confirmation.
    if (!noConfirm && vcl::Dialogs::MessageDlg(Msg(521), vcl::mtConfirmation,
                                               {vcl::mbYes, vcl::mbNo}, 0) == vcl::mrNo) {
        Box(Msg(3004), "Start Lot");
        SetButtonsByLotState();
        return 0;
    }
    // A machine that still runs goes on sorting units into a lot already ended, and the next
    // lot's start clears them: the lot ends only once the machine stands.
    // A lost link says nothing of the machine: the stop request may never have reached it.
    if (L.HoldMachineStopped && !L.HoldMachineStopped()) {
        if (Ask(L.PlcLinkLost))
            Box(Msg(1302), "End Lot - PC<>PLC Link", vcl::MB_OK | vcl::MB_ICONERROR);
        else
            Box(kMachineStillRuns, "End Lot - Machine Running");
        SetButtonsByLotState();
        return 0;
    }
    // Nothing is told of the end yet: a settings file that takes nothing now refuses it here,
    // before the point from which the end can only go on.
    if (!setup::EndLotStorable()) {
        SetButtonsByLotState();
        return 0;
    }
    // 2. The worker's pre-run and automatic end-of-lot watcher.
    if (StationMain()) StationMain()->CancelPrerun();

    CQuelmMaster* master = L.QuelmMaster;
    if (master && master->Activated) {
        // 3.1 The QM lot dialog: end or combine, as the operator confirmed there.
        bool combine = false;
        if (!L.ShowLotCombine || !L.ShowLotCombine(combine)) {
            Box(Msg(1217), "End Lot Module - Process Abort");
            return 0;
        }
        // 3.2 The link to the QM host of the lot's side.
        const bool dual = Ask(L.DualLotActive);
        const bool sideB = dual && SideText != "A" && !SideText.empty();
        IQMHostLink* link = L.ChooseQMHostLink ? L.ChooseQMHostLink(sideB) : nullptr;
        if (!link) {
            Box(Msg(524), "EndLot Module - No Active Link");
            return 0;
        }
        master->SetLink(link);
        // 3.3 A QM pre-run still marked on side 1 ends with the lot.
        if (L.HostSide1 && L.HostSide1->LotPrerunActive) {
            if (UserSettings) {
                UserSettings->SetHandshakeBit(db52::PreRunLotActive, false);
                UserSettings->WriteUserSettings();
            }
            L.HostSide1->ResetTesterCounters();
        }
        const auto pause = [&] { Call(L.Pause, 1000); };
        if (!combine) {
            // 3.4 End of lot with the QM host.
            if (!Ask(L.MasterHostEndLotSummary)) Box(Msg(354), "QM - Communication Error");
            pause();
            if (Ask(L.DetapeActivated)) {
                if (L.WriteEndLotDetapeSummary && !L.WriteEndLotDetapeSummary())
                    Box("Fail to compile current Detape Lot Summary !!",
                        "KAVRON - Current Detape Lot Summary");
                if (L.CopyDetapeSummaryToHost && !L.CopyDetapeSummaryToHost())
                    Box("Fail to compile Detape Lot Summary !!", "KAVRON - Detape Lot Summary");
                if (L.SendDetapeSummaryToQMHost && !L.SendDetapeSummaryToQMHost())
                    Box("Fail to send current Detape Lot Summary to QM !!\nDetape Summary will be "
                        "transmit by File Transfer method via TH Protocol Folder !!",
                        "QM - Detape Lot Summary");
                pause();
            }
            // The QM host ends the lot as the "LE" reaches it, and no answer of it comes back:
            // the end is marked on disk the moment the command has left, before it counts as
            // told, so that a restart completes the end rather than asking the host again. A
            // mark the settings file did not take is told by the end's next flush, which writes
            // it again with everything after it.
            bool marked = false;
            const bool sent = master->EndLot([&] {
                MarkEndLot(g, lot, SideText, kCommitted);
                marked = true;
            });
            if (!sent) Box(Msg(619), "QM EndLot - Communication");
            if (!master->TakeCommandAcknowledged()) {
                Box(Msg(1218), "End Lot Module - Process Failed");
                return 0;
            }
            // From here the end is completed, after a restart if need be, and never asked of the
            // host again.
            if (!marked) MarkEndLot(g, lot, SideText, kCommitted);
        } else {
            // 3.5 The QM host takes the lot as a combined lot: the local lot stays open.
            if (!Ask(L.MasterHostEndLotSummary)) {
                Box(Msg(354), "QM - Communication");
                return 0;
            }
            Box(Msg(353), "QM - Combine Lot");
            pause();
            if (!master->CombineLot()) {
                Box(Msg(619), "QM Combine Lot - Communication");
                return 0;
            }
            if (master->TakeCommandAcknowledged())
                Call(L.PostProgramError,
                     "Combined Lot Success!! Machine ready to run!! Please register lot at QM.");
            else
                Box(Msg(1218), "Combine Lot Module - Process Failed");
            return 0;
        }
    } else {
        // 4. Without the QM host the testers are told (at the end's first step, after a
        // restart if need be), and the high-yield pre-run ends. The end is under way from here.
        NoteTestersOwed(g, true);
        MarkEndLot(g, lot, SideText, kCommitted);
    }

    return FinishEndLot(lot, SideText, kCommitted, false);
}

bool TfrmStartLot::LotOpenHere(const AnsiString& lot, const AnsiString& side) const
{
    if (LotManagement && LotManagement->ActivateLotManagement)
        return LotManagement->AllowMachineToRun;
    // The side's lot by its own ID: a dual lot's other side may run a lot of its own.
    const AnsiString id = HostSide ? Trim(HostSide->LotID) : AnsiString();
    return HostSide && HostSide->AllowMachineToRun &&
           (id == lot || (!side.empty() && id == lot + "_Side" + side));
}

bool TfrmStartLot::CompleteInterruptedEndLot()
{
    if (interruptedEndLotChecked_ || EndLotInProgress) return false;
    // The mark is read through the main window's settings, which the forms may not have been
    // given yet on the master timer's first ticks: until they are, the next tick asks again.
    RefreshMachineInfo();
    if (!Settings) return false;
    interruptedEndLotChecked_ = true;
    AnsiString lot, side;
    int stage = 0;
    if (!ReadEndLotMark(Settings, lot, side, stage)) return false;
    const Running running(EndLotInProgress);
    RefreshMachineInfo();
    // A dual lot's end goes on on the side it was ending, not on the side the start-up made
    // current: the other side may hold a lot of its own, still running. The side is chosen as a
    // host's order chooses it (the lot-side dialog, the lot manager, the host-link side).
    if (!side.empty()) RemoteSelectSide(side);
    if (HistoryLog)
        HistoryLog(Stamp() + "@# : Lot (" + lot +
                   ") End : completing the end lot cut short by the last stop of KAVRON");
    FinishEndLot(lot, side, stage, true);
    return true;
}

int TfrmStartLot::FinishEndLot(const AnsiString& lot, const AnsiString& side, int doneStage,
                               bool resumed)
{
    TEndLotLinks& L = EndLotLinks;
    TGlobalVariable* g = Settings;
    const int machineType = MachineInfo.machineType;
    setup::EndLotStoreWarning warning(lot);
    const auto reached = [&](int stage) {
        warning.Check(MarkEndLot(g, lot, side, stage), "its progress");
    };

    if (TestersOwed(g)) {
        // The end's committed mark is on disk before the testers hear of it: a kill before the
        // mark's clear leaves them told again by the restart, never not told.
        for (int t = 1; t <= 3; ++t) SendEndLotToTester(t);
        if (L.HighYield) L.HighYield->PreRunActive = false;
        if (UserSettings) {
            UserSettings->SetHandshakeBit(db52::HighYieldPreRunActive, false);
            UserSettings->WriteUserSettings();
        }
        NoteTestersOwed(g, false);
        warning.Check(registry::Store::MakeDurable("end lot testers told"), "its progress");
    }
    // 5. No FC bin outlives the lot.
    if (FlexiBin) FlexiBin->SetFCBinNo(0);
    if (doneStage < kRecorded) {
        // 6. Generic lot reports.
        WriteGenericLotReports();
        // 7. The input/output counts learn the lot's identity; they are kept on disk for the
        // report the next lot's start writes from them.
        if (L.VarianceCount && L.VarianceCount->ActivateCFT && g) {
            // The machine stands, but the last units' counts may still be on their way from the
            // soft PLC: what is kept must be what the report would take.
            if (Plc && !resumed) {
                Plc->AwaitFreshCounters();
                KeepMachineHeld(L);
            }
            L.VarianceCount->SetEndLotInfo(L.HostSide1 ? L.HostSide1->MachineID : AnsiString(),
                                           g->ChipType, lot);
            L.VarianceCount->KeepEndedLotCounts();
        }
        reached(kRecorded);
    }
    if (doneStage < kHostClosed) {
        // 8. Lot summary: lot management's, else the host file link's side is closed. A restart
        // finds a lot whose end was saved (and so may have been told) already closed, and leaves
        // its summary and its history line as they are.
        const bool lotMgmt = LotManagement && LotManagement->ActivateLotManagement;
        // Lot management closes its lot on disk before it writes the lot's block: a stop
        // between the two leaves the block owed, and the restart writes it.
        const bool blockOwed = lotMgmt && resumed && !LotManagement->EndBlockWritten();
        if (!resumed || LotOpenHere(lot, side) || blockOwed) {
            if (lotMgmt) {
                // The lot ends all the same; its summary without the counts is told, not passed
                // over.
                if (!LotManagement->EndLotForMachineType()) {
                    const AnsiString text = "Lot management could not write the end of lot " + lot +
                                            " to its summary " + LotManagement->LotSummaryFileName +
                                            " !";
                    Box(text, "Start Lot - Lot Management", vcl::MB_OK | vcl::MB_ICONWARNING);
                    if (HistoryLog) HistoryLog(Stamp() + "@# : " + text);
                }
            } else if (HostSide) {
                RunHostEndLot();
            }
        } else if (!lotMgmt && HostSide) {
            // Closed on disk before its history line was written: the line comes once.
            TellHostLotEndedOnce();
        }
        if (lotMgmt) LotManagement->UploadLotSummaries();
        if (!lotMgmt && L.UploadHostDataFiles) L.UploadHostDataFiles();
        reached(kHostClosed);
    }
    // 9. Vision end of lot.
    if (g && doneStage < kVisionTold) {
        if (machineType == 1) {
            if (g->ActivateVision && g->ActivateVision2)
                Call(L.VisionEndLotBoth, lot + "(A)", lot + "(B)");
            else if (g->ActivateVision || g->ActivateVision2)
                Call(L.VisionEndLot, lot);
        } else {
            const int mode = L.RecipeMode ? L.RecipeMode() : 0;
            const bool lotMgmt = LotManagement && LotManagement->ActivateLotManagement;
            const bool tell =
                MachineInfo.customerID != 1 || mode == 0 ||
                (mode == 1 && lotMgmt && LotManagement->ActivateTestNTapeUsingSorterLotTraveler);
            if (tell && g->ActivateVision) Call(L.VisionEndLot, lot);
            if (tell && g->ActivateVision2) Call(L.Vision2EndLot, lot);
        }
        reached(kVisionTold);
    }
    if (doneStage < kLogged) {
        // 10. The unit-ID tester's vision barcode inspection ends with the lot.
        if (Ask(L.UnitIDTesterActivated)) {
            Call(L.SwitchOffBarcodeInspection);
            if (Plc) Plc->BarcodeInspectionActivated = false;
            Call(L.VisionLog, Stamp() + "@# : " + "Lot : " + lot +
                                  " ended .Vision barcode inspection turn off.");
        }
        // 11. The daily error log.
        if (g && g->AutoSaveErrorHistoryByDaily)
            Call(L.SaveDailyErrorLine, Stamp() + "@# : Lot : " + lot + " End !");
    }
    // 12. What the lot left in its bins.
    WriteEndLotBinLists();
    endlot::ListPendingBinScans(L, MachineInfo.machineType);
    // 13-14. The vision-reject bin and handler-bin module names for the machine data.
    PublishVisionRejectBinNames();
    endlot::PublishHandlerBinModuleNames(L);
    // 15. Machine identity of the reports.
    CMachineData* data = CMachineData::Existing();
    if (data && g) {
        data->MachineID = g->MachineID;
        data->SoftwareVersion = g->SoftwareVersion;
    }
    if (doneStage < kLogged) {
        // 16-18. Time stamp, scanner and history lines.
        // The end time is stored at once: a program ended by a stop request never reaches the
        // main window's close, which would store it with the other last-used values.
        if (g) {
            g->TimeStampEndLot = FormatDateTime("YYYYMMDD hh:mm:ss ampm", Now());
            g->SaveLastUseData();
        }
        if (ScannerLog && g)
            ScannerLog(FormatDateTime("dd/mm/yyyy h:nn:ss AM/PM", Now()) +
                       " @# : Device Type: " + g->ChipType + " ,Lot Ended.");
        if (HistoryLog) HistoryLog(Stamp() + "@# : Lot (" + lot + ") End !");
        // 19. TCP testers' datalogs.
        Call(L.CloseTcpTestDatalogs);
        // 20. Reel-scan files, data loggers, the shift SPC end line.
        Call(L.EndReelScanInfoFiles);
        if (MachineInfo.customerID == 1) {
            Call(L.EndTestBinDataLoggers);
            Call(L.EndVisionBinDataLogger);
        }
        WriteShiftSpcEndLine();
        // 21. The tape scanner log upload.
        if (g && g->ActivateTapeScannerLogUpload) {
            if (g->TapeScannerLogServerPath.empty())
                Box("No upload server path found ! Please set the server path before using this "
                    "feature !",
                    "Tape Scanner Log Server Directory", vcl::MB_OK | vcl::MB_ICONWARNING);
            else
                Call(L.UploadScannerLog, g->TapeScannerLogServerPath);
        }
        reached(kLogged);
    }
    if (doneStage < kStatsClosed) {
        // 22. The machine statistics close the lot.
        // A refused clear of its counters leaves the lot's counts held off until a retry clears
        // them; the operator hears of the PLC's refusal.
        if (data && !data->OnEndLotCommand(lot))
            Box("Failed to clear the Machine Statistics counters of the ended lot in the PLC",
                "Lot Basis Handler Report");
        // The lot ends all the same; its report is not there to be taken for written.
        if (data && !data->LotReportFailure.empty())
            Box(data->LotReportFailure, "Lot Basis Handler Report");
        reached(kStatsClosed);
    }
    // 25 before 23: the lot is told complete only once the PLC no longer sees it running. A
    // refused write keeps the cleared bit for DB52's next write, and the end lot says so instead;
    // the lot itself has ended here all the same.
    bool plcTold = true;
    if (UserSettings) {
        if (side == "B")
            UserSettings->SetHandshakeBit(db52::LotActiveSideB, false);
        else
            UserSettings->SetHandshakeBit(db52::LotActiveSideA, false);
        plcTold = UserSettings->WriteUserSettings();
    }
    // 23-24. Everything the end stored is on disk before the operator is told it is done; nothing
    // of it is owed any longer.
    ClearEndLotMark(g);
    warning.Check(registry::Store::MakeDurable("end lot done"), "the lot's end");
    if (plcTold) {
        Box(Msg(3003), "Start Lot");
    } else {
        Box(kEndLotNotToldToPlc, "Start Lot", vcl::MB_OK | vcl::MB_ICONWARNING);
        if (HistoryLog) HistoryLog(Stamp() + "@# : " + kEndLotNotToldToPlc);
    }
    SetButtonsByLotState();
    // 26-27. Old files; the bin slip's, its wait disarmed and its rows sent again.
    Call(L.PurgeOldFiles);
    if (TMainServices* main = StationMain();
        main && main->BinSlipFeature && main->BinSlipFeature->ActivateBinSlip) {
        main->EnableBinSlipTimer(false);
        main->BinSlipFeature->EndLot();
    }
    // 28. The database engine's leftovers.
    DeleteQueryTempTables();
    DeleteDelFiles();
    return 1;
}

void TfrmStartLot::btnEndLotClick(vcl::TObject*)
{
    // An end lot, or a label before its clear, under way: this one waits for it.
    if (station::RefuseMotion("End Lot")) return;
    RefreshMachineInfo();
    TEndLotLinks& L = EndLotLinks;
    if (Ask(L.DetapeActivated) && UserSettings) {
        for (int d = 1; d <= 3; ++d) {
            if (!UserSettings->GetHandshakeBit(db52::DetaperReelLoaded(d))) continue;
            const AnsiString name = "Detape" + IntToStr(d);
            Box(name + " must manual abort first before proceed to end lot !!", name + " Abort");
            return;
        }
    }
    if (L.QuelmMaster && L.QuelmMaster->Activated) {
        const bool prerun = (L.HostSide1 && L.HostSide1->LotPrerunActive) ||
                            (L.HostSide2 && L.HostSide2->LotPrerunActive);
        if (prerun)
            EndQMPrerun();
        else
            RunEndLotModule(false);
        return;
    }
    if (MachineInfo.customerID == 1 && Settings &&
        Settings->ActivateCheckNetworkPresentAtNewOrEndLot && StationMain() &&
        StationMain()->CheckNetworkAlive() != 0) {
        Box("No Network Connection Detected ! Please make sure network connection is available "
            "before can end lot !",
            "End Lot - Network Connection", vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    RunEndLotModule(false);
}

void TfrmStartLot::EndQMPrerun()
{
    TEndLotLinks& L = EndLotLinks;
    if (L.HostSide1 && L.HostSide1->LotPrerunActive) {
        Call(L.SendQMPrerunEndLot, false);
        L.HostSide1->ResetTesterCounters();
    }
    if (L.HostSide2 && L.HostSide2->LotPrerunActive) {
        Call(L.SendQMPrerunEndLot, true);
        L.HostSide2->ResetTesterCounters();
    }
    if (UserSettings) {
        UserSettings->SetHandshakeBit(db52::PreRunLotActive, false);
        UserSettings->WriteUserSettings();
    }
    btnEndLot->setEnabled(false);
}

void TfrmStartLot::PublishVisionRejectBinNames()
{
    CMachineData* data = CMachineData::Existing();
    if (!data || !EndLotLinks.VisionRejectSorter) return;
    for (short n = 1; n <= 40; ++n)
        if (const auto* bin = EndLotLinks.VisionRejectSorter->GetBin(unsigned(n)))
            data->SetVisionRejectBinName(n, bin->BinName);
}

void TfrmStartLot::DeleteQueryTempTables() { endlot::DeleteWorkingFiles("_QSQ*.DB"); }

void TfrmStartLot::DeleteDelFiles() { endlot::DeleteWorkingFiles("Del*.MB"); }

// The event side of the machine error log: its watches made and kept, and how each machine
// event writes its row and moves the down-time watches.
#include "core/Exception.h"
#include "plc/PLCDataExchange.h"
#include "platform/db/Query.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Clock.h"
#include "reports/MachineErrorLog.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

constexpr const char* kWatchRoot = "\\Software\\Velmarke\\Kavron\\DownTimeTimers";
constexpr int kColletBlock = 169;
constexpr unsigned kMtbaTickMs = 1000;

AnsiString Num(long long n) { return std::to_string(n); }

// StartWatch, StopWatch and Running accept a null watch, and a missing one counts as not running.
// The event methods can therefore use the watches without checks of their own.
void StartWatch(CTimeWatch* w)
{
    if (w) w->Start(-1);
}
void StopWatch(CTimeWatch* w)
{
    if (w) w->Stop();
}
bool Running(const CTimeWatch* w) { return w && w->IsRunning(); }

}  // namespace

// StatsToDate copies StatsFromDate so both hold the same instant. This relies on StatsFromDate
// being declared first in the class, because members are initialised in declaration order, not in
// the order written here.
CMachineErrorLog::CMachineErrorLog() : StatsFromDate(Now()), StatsToDate(StatsFromDate)
{
    // Must come before the Create calls, so that the watches are created under this root.
    CTimeWatch::SetRegistryRoot(kWatchRoot);
    AssistWatch.reset(CTimeWatch::Create("Assist"));
    ProductionIdleWatch.reset(CTimeWatch::Create("Production Idle"));
    ProductionWatch.reset(CTimeWatch::Create("Production"));
    NonProductionIdleWatch.reset(CTimeWatch::Create("Non-Production Idle"));
    MtbaTimer = std::make_unique<vcl::TTimer>(nullptr);
    MtbaTimer->setInterval(kMtbaTickMs);
    MtbaTimer->setEnabled(false);
    // The callback holds a raw this; the timer is a member, so it is destroyed together with the
    // object it points to.
    MtbaTimer->OnTimer = [this](vcl::TObject*) { MtbaTimerTimer(); };
}

// Defined here and not in the header, where vcl::TTimer is only forward declared: a unique_ptr
// needs the complete type to delete it.
CMachineErrorLog::~CMachineErrorLog()
{
    AssistWatch.reset();
    ProductionIdleWatch.reset();
    ProductionWatch.reset();
    NonProductionIdleWatch.reset();
    MtbaTimer.reset();
}

void CMachineErrorLog::PurgeErrorLog()
{
    db::TQuery q;
    q.setDatabaseName(DatabaseName);
    q.SQL()->Add("DELETE FROM ErrorLog WHERE StartTime < :CurrentDateTime");
    // A TDateTime counts days, so subtracting RecordPurgeDays goes back that many days to the same
    // time of day. With 5, a purge on the 10th at 14:00 deletes rows started before the 5th at
    // 14:00, open or closed.
    q.ParamByName("CurrentDateTime")->setAsDateTime(Now() - double(RecordPurgeDays));
    q.Prepare();
    q.ExecSQL();
}

// Error numbers start at 1 and words at 0, so error 51 reads word 50, which is byte address 100. A
// failed read and a stored 0 look the same to the caller.
std::uint16_t CMachineErrorLog::GetErrorColletNo(std::int32_t errorNo)
{
    if (!IsInstance() || errorNo < 1) return 0;
    // One word per error number; the PC's word order gives the S7 word's value directly.
    std::uint16_t word = 0;
    if (!ReadVals('D', errorNo - 1, kColletBlock, 1, &word)) return 0;
    return word;
}

std::int32_t CMachineErrorLog::GetNonProductionIdleTime() const
{
    return NonProductionIdleWatch ? NonProductionIdleWatch->GetAccumulatedSeconds() : 0;
}

// Routes one PLC number. 1 and 2 are the automatic start and stop and are recognised before the
// type is looked at; the rest go by type letter. The result is 1 when the number was routed, and 0
// for an unknown type or a watch failure. A failed database insert does not change it.
std::int32_t CMachineErrorLog::OnPlcError(std::int32_t errorNo, const AnsiString& errorType,
                                          bool machineStopped)
{
    if (!IsInstance()) return 0;
    DebugLog("MachineErrorLog -> Received PLC error number #" + Num(errorNo));
    if (errorNo == 1) {
        // A start opens a new round: the last alarm is forgotten, and StartDownTimeAfterAlarmStop
        // may act once more.
        LastErrorKind = 0;
        AlarmStopHandled = false;
        OnMachineAutoStart();
        return 1;
    }
    if (errorNo == 2) {
        OnMachineAutoStop();
        return 1;
    }
    try {
        if (errorType == "W") {
            LastErrorKind = 1;
            OnErrorInfo(errorNo, machineStopped);
            return 1;
        }
        if (errorType == "E" || errorType.empty()) {
            // An alarm without a type is treated like "E". Within the window after a start it is
            // logged as info, otherwise as an assist. The test on MtbaWindowMs makes setting it to
            // 0 take effect at once, even while a countdown is still running.
            if (MtbaWindowMs != 0 && MtbaWindowOpen()) {
                LastErrorKind = 1;
                OnErrorInfo(errorNo, machineStopped);
            } else {
                LastErrorKind = 2;
                OnErrorAssist(errorNo, GetErrorColletNo(errorNo), machineStopped);
            }
            return 1;
        }
    } catch (const EException&) {
        return 0;  // a watch's registry failure; its application-log line is written
    }
    return 0;
}

// With a lot open, a start ends assist and idle time, closes the open alarms and begins a new MTBA
// window. Without one only the row is written, so rows still open stay open until a start within a
// lot.
void CMachineErrorLog::OnMachineAutoStart()
{
    DebugLog("MachineErrorLog -> Machine auto start running");
    if (LotOpen()) {
        StopWatch(AssistWatch.get());
        StopWatch(ProductionIdleWatch.get());
        // This row has type 0 and goes in closed, so the update that follows leaves it alone.
        InsertErrorLog(1, 0, true, 0);
        CloseOpenErrors();
        if (MtbaWindowMs != 0) {
            RestartMtbaWindow();
            EnableMtbaTimer();
        }
    } else {
        InsertErrorLog(1, 0, true, 0);
    }
    Notify("ACTION", Variant("MACHINE AUTO START"));
}

// A stop starts idle time only when a lot is open and neither down-time watch runs. If an alarm
// has already started the assist watch, the stop belongs to that alarm: its row is marked ignored
// and the same stretch is not timed twice.
void CMachineErrorLog::OnMachineAutoStop()
{
    DebugLog("MachineErrorLog -> Machine auto stop running");
    if (!LotOpen() || Running(AssistWatch.get()) || Running(ProductionIdleWatch.get())) {
        InsertErrorLog(2, 0, true, 0);
    } else {
        StartWatch(ProductionIdleWatch.get());
        InsertErrorLog(2, 0, false, 0);
    }
    Notify("ACTION", Variant("MACHINE AUTO STOP"));
}

void CMachineErrorLog::OnErrorInfo(std::int32_t errorNo, bool machineStopped)
{
    DebugLog("MachineErrorLog -> Received error info #" + Num(errorNo));
    if (machineStopped)
        OnMachineStopWithAlarmInfo(errorNo);
    else
        InsertErrorLog(std::uint16_t(errorNo), 0, false, 0);
    Notify("INFO", Variant(int(errorNo)));
}

// Idle time starts under the same condition as for a plain stop. The ignored flag records the
// outcome: false only for the row whose event started the watch.
void CMachineErrorLog::OnMachineStopWithAlarmInfo(std::int32_t errorNo)
{
    DebugLog("MachineErrorLog -> Machine with alarm info");
    bool ignored = true;
    if (LotOpen() && !Running(AssistWatch.get()) && !Running(ProductionIdleWatch.get())) {
        StartWatch(ProductionIdleWatch.get());
        ignored = false;
    }
    InsertErrorLog(std::uint16_t(errorNo), 0, ignored, 0);
    Notify("ACTION", Variant("MACHINE STOP WITH ALARM INFO (" + Num(errorNo) + ")"));
}

void CMachineErrorLog::OnErrorAssist(std::int32_t errorNo, std::uint16_t colletNo,
                                     bool machineStopped)
{
    DebugLog("MachineErrorLog -> Received error assist #" + Num(errorNo));
    if (machineStopped)
        OnMachineStopWithAlarmAssist(errorNo, colletNo);
    else
        InsertErrorLog(std::uint16_t(errorNo), 1, false, colletNo);
    Notify("ASSIST", Variant(int(errorNo)));
}

// Without a lot the alarm is logged as info: type 0, no collet, ignored. With a lot it stays type
// 1, and is ignored if a down-time watch already runs. So when alarm 57 starts the assist watch
// and alarm 60 follows during the same stop, only 57 is written with ignored false.
void CMachineErrorLog::OnMachineStopWithAlarmAssist(std::int32_t errorNo, std::uint16_t colletNo)
{
    DebugLog("MachineErrorLog -> Received error assist #" + Num(errorNo));
    std::uint8_t type = 1;
    bool ignored = true;
    if (!LotOpen()) {
        type = 0;
        colletNo = 0;
    } else if (!Running(ProductionIdleWatch.get()) && !Running(AssistWatch.get())) {
        StartWatch(AssistWatch.get());
        ignored = false;
    }
    InsertErrorLog(std::uint16_t(errorNo), type, ignored, colletNo);
    Notify("ASSIST", Variant("MACHINE STOP WITH ALARM ASSIST (" + Num(errorNo) + ")"));
}

// Covers an alarm that arrived while the machine was still running and stopped it later.
// LastErrorKind, set by OnPlcError, decides between idle and assist time. It acts once per
// automatic start, and not before the first one, since AlarmStopHandled begins as true.
void CMachineErrorLog::StartDownTimeAfterAlarmStop(bool machineStopped)
{
    if (!IsInstance() || !machineStopped || LastErrorKind == 0 || AlarmStopHandled) return;
    const bool free =
        LotOpen() && !Running(AssistWatch.get()) && !Running(ProductionIdleWatch.get());
    if (LastErrorKind == 1) {
        DebugLog("MachineErrorLog -> Machine idle timer start after machine stop for alarm info");
        if (free) StartWatch(ProductionIdleWatch.get());
        Notify("ACTION", Variant("MACHINE IDLE TIMER START AFTER MACHINE STOP FOR ALARM INFO"));
    } else {
        DebugLog(
            "MachineErrorLog -> Machine assist timer start after machine stop for alarm assist");
        if (free) StartWatch(AssistWatch.get());
        Notify("ACTION", Variant("MACHINE ASSIST TIMER START AFTER MACHINE STOP FOR ALARM Assist"));
    }
    // Set even when no watch was free to start, so repeated calls during one stop do not notify
    // again.
    AlarmStopHandled = true;
}

// LotNo is neither set nor cleared here or in OnEndLot: the lot row carries the value it holds at
// the call, and the other events judge by it whether a lot is open.
int CMachineErrorLog::OnStartLot()
{
    if (!IsInstance()) return 0;
    DebugLog("MachineErrorLog -> Received Start Lot Command");
    OnErrorIdle(20001);
    StopWatch(NonProductionIdleWatch.get());
    StartWatch(ProductionWatch.get());
    // A lot begins as idle time; the first automatic start with the lot open stops this watch.
    StartWatch(ProductionIdleWatch.get());
    return 1;
}

// The mirror of OnStartLot: the lot's three watches stop and the time without a lot starts to
// count.
bool CMachineErrorLog::OnEndLot()
{
    if (!IsInstance()) return false;
    DebugLog("MachineErrorLog -> Received End Lot Command");
    OnErrorIdle(20002);
    StopWatch(AssistWatch.get());
    StopWatch(ProductionWatch.get());
    StopWatch(ProductionIdleWatch.get());
    StartWatch(NonProductionIdleWatch.get());
    return true;
}

// Lot start and end rows have type 4, so they go in open and are closed by the next automatic
// start with a lot open.
void CMachineErrorLog::OnErrorIdle(std::int32_t errorNo)
{
    DebugLog("MachineErrorLog -> Received error idle #" + Num(errorNo));
    if (errorNo == 20001 || errorNo == 20002) InsertErrorLog(std::uint16_t(errorNo), 4, true, 0);
    Notify("IDLE", Variant(int(errorNo)));
}

// Clearing LotNo makes later events count as outside a lot. The non-production idle watch is left
// to ResetDailyTimers.
void CMachineErrorLog::ResetErrorTimers()
{
    if (!IsInstance()) return;
    DebugLog("MachineErrorLog -> Reseting all error timers");
    if (AssistWatch) AssistWatch->Reset();
    if (ProductionWatch) ProductionWatch->Reset();
    if (ProductionIdleWatch) ProductionIdleWatch->Reset();
    LotNo.clear();
    // A database error passes out from here, after the watches and LotNo are already reset but
    // before the observers are told.
    PurgeErrorLog();
    Notify("ACTION", Variant("ERROR LOG CLEARED"));
}

void CMachineErrorLog::ResetDailyTimers()
{
    if (!IsInstance()) return;
    DebugLog("MachineErrorLog -> Reseting all daily timers");
    if (NonProductionIdleWatch) {
        NonProductionIdleWatch->Reset();
        // Restarted only without a lot, the state in which this watch counts.
        if (!LotOpen()) NonProductionIdleWatch->Start(-1);
    }
    Notify("ACTION", Variant("Clear Data On New Day"));
}

// The flags note which watches were running, so that Resume does not start one that stood still
// before the pause. The lot must be in the same state at both calls, because it selects which
// watches are handled.
void CMachineErrorLog::PauseDownTimeTimers()
{
    if (!IsInstance()) return;
    ProductionPaused = AssistPaused = ProductionIdlePaused = NonProductionIdlePaused = false;
    auto pause = [](CTimeWatch* w, bool& flag) {
        if (Running(w)) {
            w->Pause();
            // Set only after Pause returns; if it throws, the flag does not claim a pause that did
            // not happen.
            flag = true;
        }
    };
    if (LotOpen()) {
        pause(ProductionWatch.get(), ProductionPaused);
        pause(AssistWatch.get(), AssistPaused);
        pause(ProductionIdleWatch.get(), ProductionIdlePaused);
    } else {
        pause(NonProductionIdleWatch.get(), NonProductionIdlePaused);
    }
}

void CMachineErrorLog::ResumeDownTimeTimers()
{
    if (!IsInstance()) return;
    auto resume = [](CTimeWatch* w, bool flag) {
        if (w && flag) w->Resume(-1);
    };
    if (LotOpen()) {
        resume(ProductionWatch.get(), ProductionPaused);
        resume(AssistWatch.get(), AssistPaused);
        resume(ProductionIdleWatch.get(), ProductionIdlePaused);
    } else {
        resume(NonProductionIdleWatch.get(), NonProductionIdlePaused);
    }
}

// --- The MTBA window ---

void CMachineErrorLog::RestartMtbaWindow()
{
    DisableMtbaTimer();
    MtbaRemainingMs = std::int32_t(MtbaWindowMs);
}

// The flag and the timer are switched together. MtbaWindowOpen reads the flag, so the answer does
// not depend on the timer object.
void CMachineErrorLog::EnableMtbaTimer()
{
    mtbaEnabled_ = true;
    if (MtbaTimer) MtbaTimer->setEnabled(true);
}

void CMachineErrorLog::DisableMtbaTimer()
{
    mtbaEnabled_ = false;
    if (MtbaTimer) MtbaTimer->setEnabled(false);
}

bool CMachineErrorLog::MtbaWindowOpen() const { return mtbaEnabled_; }

// Time is counted in whole ticks, so the window closes at the first tick that reaches 0 or less.
// With 2500 ms the remainder goes 1500, 500, -500, and the window closes at the third tick, after
// about three seconds.
void CMachineErrorLog::MtbaTimerTimer()
{
    if (!mtbaEnabled_) return;
    MtbaRemainingMs -= std::int32_t(MtbaTimer ? MtbaTimer->Interval() : 1000);
    if (MtbaRemainingMs <= 0) DisableMtbaTimer();
}

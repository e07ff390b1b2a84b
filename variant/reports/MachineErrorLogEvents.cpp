// The variant program's error-log events: its three watches made and kept, each machine event's
// open row and watch moves, and the 14-day purge of old rows.
#include "core/Exception.h"
#include "platform/db/Query.h"
#include "platform/rtl/Clock.h"
#include "reports/MachineErrorLog.h"

namespace {

constexpr const char* kWatchRoot = "\\Software\\Velmarke\\Kavron\\DownTimeTimers";
constexpr double kPurgeDays = 14;

AnsiString Num(long long n) { return std::to_string(n); }

void StartWatch(CTimeWatch* w)
{
    if (w) w->Start(-1);
}
void StopWatch(CTimeWatch* w)
{
    if (w) w->Stop();
}
void ResetWatch(CTimeWatch* w)
{
    if (w) w->Reset();
}
// A watch that was never made counts as not running, matching the helpers above, which skip a null
// watch.
bool Running(const CTimeWatch* w) { return w && w->IsRunning(); }

}  // namespace

// ReportToDate copies ReportFromDate, so both start at the same instant. This relies on
// ReportFromDate being declared first in the class.
CMachineErrorLog::CMachineErrorLog() : ReportFromDate(Now()), ReportToDate(ReportFromDate)
{
    // The root is set before the first Create, so it is in place when the three watches are made.
    CTimeWatch::SetRegistryRoot(kWatchRoot);
    AssistWatch.reset(CTimeWatch::Create("Assist"));
    ProductionWatch.reset(CTimeWatch::Create("Production"));
    ProductionIdleWatch.reset(CTimeWatch::Create("Production Idle"));
}

CMachineErrorLog::~CMachineErrorLog()
{
    AssistWatch.reset();
    ProductionWatch.reset();
    ProductionIdleWatch.reset();
}

// Numbers 1 and 2 are machine start and stop whatever the type letter; only other numbers are
// sorted by letter, an empty one counting as "E". Number 57 with "" goes to OnErrorAssist, with
// "X" it returns 0 and nothing is recorded.
std::int32_t CMachineErrorLog::OnPlcError(std::int32_t errorNo, const AnsiString& errorType,
                                          std::int32_t colletNo)
{
    if (!IsInstance()) return 0;
    DebugLog("MachineErrorLog -> Received PLC error number #" + Num(errorNo));
    try {
        if (errorNo == 1)
            OnMachineStart();
        else if (errorNo == 2)
            OnMachineStop();
        else if (errorType == "W")
            OnErrorInfo(errorNo);
        else if (errorType == "E" || errorType.empty())
            OnErrorAssist(errorNo, colletNo);
        else
            return 0;
    } catch (const EException&) {
        // Steps after the throw are skipped: when StartWatch throws in OnErrorAssist, neither the
        // row nor the "ASSIST" notice follows.
        return 0;  // a watch's registry failure; its application-log line is written
    }
    return 1;
}

void CMachineErrorLog::OnMachineStart()
{
    if (!IsInstance()) return;
    DebugLog("MachineErrorLog -> Machine start running");
    // ProductionWatch is left alone, as it spans the lot and not the single run.
    StopWatch(AssistWatch.get());
    StopWatch(ProductionIdleWatch.get());
    // The start's own row goes in first, so it is already in the table when CloseOpenErrors runs.
    InsertErrorLog(1, 0, true, 0);
    CloseOpenErrors();
    Notify("ACTION", Variant("MACHINE START"));
}

void CMachineErrorLog::OnMachineStop()
{
    if (!IsInstance()) return;
    DebugLog("MachineErrorLog -> Machine stop running");
    // A stop opens idle time only in an open lot with no down time being measured. If alarm 57 has
    // already started the assist watch, the stop that follows is stored as ignored, and the idle
    // watch stays off.
    if (!LotOpen() || Running(AssistWatch.get()) || Running(ProductionIdleWatch.get())) {
        InsertErrorLog(2, 0, true, 0);
    } else {
        StartWatch(ProductionIdleWatch.get());
        InsertErrorLog(2, 0, false, 0);
    }
    Notify("ACTION", Variant("MACHINE STOP"));
}

void CMachineErrorLog::OnErrorInfo(std::int32_t errorNo)
{
    if (!IsInstance()) return;
    DebugLog("MachineErrorLog -> Received error info #" + Num(errorNo));
    InsertErrorLog(std::uint16_t(errorNo), 0, true, 0);
    Notify("INFO", Variant(int(errorNo)));
}

void CMachineErrorLog::OnErrorAssist(std::int32_t errorNo, std::int32_t colletNo)
{
    if (!IsInstance()) return;
    DebugLog("MachineErrorLog -> Received error assist #" + Num(errorNo));
    const auto collet = std::uint16_t(colletNo);
    if (!LotOpen()) {
        InsertErrorLog(std::uint16_t(errorNo), 1, true, 0);
    } else if (Running(ProductionIdleWatch.get()) || Running(AssistWatch.get())) {
        // The first cause keeps the down time: a further alarm is stored as ignored, but still
        // with its collet.
        InsertErrorLog(std::uint16_t(errorNo), 1, true, collet);
    } else {
        StartWatch(AssistWatch.get());
        InsertErrorLog(std::uint16_t(errorNo), 1, false, collet);
    }
    Notify("ASSIST", Variant(int(errorNo)));
}

void CMachineErrorLog::OnErrorIdle(std::uint16_t errorNo)
{
    if (!IsInstance()) return;
    DebugLog("MachineErrorLog -> Received error idle #" + Num(errorNo));
    // Only the lot start and lot end numbers get a row; any other number just reaches the
    // observers.
    if (errorNo == 20001 || errorNo == 20002) InsertErrorLog(errorNo, 4, true, 0);
    Notify("IDLE", Variant(int(errorNo)));
}

bool CMachineErrorLog::OnStartLotCommand()
{
    if (!IsInstance()) return false;
    DebugLog("MachineErrorLog -> Received Start Lot Command");
    OnErrorIdle(20001);
    StartWatch(ProductionWatch.get());
    // Idle time runs from the lot's start until OnMachineStart stops it, so alarms in between are
    // stored as ignored.
    StartWatch(ProductionIdleWatch.get());
    return true;
}

bool CMachineErrorLog::OnEndLotCommand()
{
    if (!IsInstance()) return false;
    DebugLog("MachineErrorLog -> Received End Lot Command");
    OnErrorIdle(20002);
    // LotNo stays set here, so LotOpen holds until ResetErrorTimers empties it.
    StopWatch(AssistWatch.get());
    StopWatch(ProductionWatch.get());
    StopWatch(ProductionIdleWatch.get());
    return true;
}

void CMachineErrorLog::ResetErrorTimers()
{
    if (!IsInstance()) return;
    DebugLog("MachineErrorLog -> Reseting all error timers");
    ResetWatch(AssistWatch.get());
    ResetWatch(ProductionWatch.get());
    ResetWatch(ProductionIdleWatch.get());
    LotNo.clear();
    Notify("ACTION", Variant("ERROR LOG CLEARED"));
}

void CMachineErrorLog::DBPurgeErrorLog()
{
    db::TQuery q;
    AnsiString text = "DELETE FROM ErrorLog WHERE StartTime < :CurrentDateTime";
    try {
        q.setDatabaseName(DatabaseName);
        q.SQL()->Add(text);
        // A TDateTime counts in days, so the cutoff is 14 days back to the current time of day,
        // not midnight.
        q.ParamByName("CurrentDateTime")->setAsDateTime(Now() - kPurgeDays);
        q.Prepare();
        q.ExecSQL();
        DebugLog("SQL: " + q.SQL()->Text());
    } catch (const std::exception&) {
        DebugLog("DBPurgeErrorLog: --> " + q.SQL()->Text());
        q.Close();
    }
}

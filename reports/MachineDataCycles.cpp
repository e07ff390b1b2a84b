// The day, hour and lot cycles of the machine data: when rows are written, reports made and
// totals cleared.
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/StatsReportRows.h"

#include <algorithm>
#include <cmath>

namespace {

Word HourOf(TDateTime t)
{
    Word h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    return h;
}

TDateTime AtHour(TDateTime day, unsigned hour) { return std::floor(day) + hour / 24.0; }

// Runs one step of a cycle; a failing step is traced and the cycle goes on, so one unwritable
// report or a locked table never leaves the day's totals uncleared or its dates unmoved. The
// reason the step failed, "" when it did not.
template <typename F>
AnsiString Step(CMachineData& md, const char* what, F&& f)
{
    AnsiString failed;
    try {
        f();
    } catch (const std::exception& e) {
        failed = e.what();
    } catch (const EException& e) {
        failed = e.Message();
    }
    if (!failed.empty())
        md.DebugLog(AnsiString("MachineData -> ERROR: --> ") + what + ": " + failed);
    return failed;
}

}  // namespace

bool CMachineData::IsNewDay(TDateTime now, TDateTime previous)
{
    return velmarke::IsDayOrMoreLater(now, previous);
}

bool CMachineData::IsNewHour(TDateTime now, TDateTime previous)
{
    return velmarke::HoursDiffer(now, previous);
}

void CMachineData::SetHourSlotPosition(std::uint16_t position, std::uint16_t hour)
{
    if (position > 23 || hour > 23 || HourSlotPosition[position] == hour) return;
    HourSlotPosition[position] = hour;
    Save();
}

void CMachineData::RebuildHourSlots()
{
    for (std::uint16_t i = 0; i < 24; ++i)
        SetHourSlotPosition(i, std::uint16_t((DailyShiftResetSchedule + i) % 24));
}

void CMachineData::SetHourSlotPositions(std::uint16_t startHour)
{
    for (std::uint16_t p = 0; p < 24; ++p)
        HourSlotPosition[p] = std::uint16_t((startHour + p) % 24);
    Save();
}

void CMachineData::FillHourSlotGaps(int p)
{
    Hourly* arrays[] = {&TotalInputHourly,          &TotalOutputHourly,
                        &TotalGoodOutputHourly,     &TotalTestedHourly,
                        &TotalProductionTimeHourly, &TotalOperatingTimeHourly,
                        &TotalDownTimeAssistHourly, &TotalDownTimeAssistCountHourly,
                        &TotalDownTimeIdleHourly,   &TotalNonProdIdleHourly};
    const std::uint16_t h = HourSlotPosition[size_t(p)];
    for (Hourly* a : arrays) {
        if ((*a)[h] != 0 || h == DailyShiftResetSchedule) continue;
        for (int q = p - 1; q >= 0; --q) {
            const std::int32_t v = (*a)[HourSlotPosition[size_t(q)]];
            if (v == 0) continue;
            for (int k = q + 1; k <= p; ++k) (*a)[HourSlotPosition[size_t(k)]] = v;
            break;
        }
    }
}

void CMachineData::FillHourSlotsToNow()
{
    const Word now = HourOf(Now());
    int k = 0;
    for (int p = 0; p < 24; ++p)
        if (HourSlotPosition[size_t(p)] == now) k = p;
    CurrentSlotPosition = std::uint16_t(k);
    for (int p = 0; p <= k; ++p) FillHourSlotGaps(p);
}

void CMachineData::UpdatePreviousHourDateTime()
{
    const TDateTime now = Now();
    PreviousHourDateTime = AtHour(now, HourOf(now));
    Save();
}

void CMachineData::UpdatePreviousDateTime(bool afterNewDay)
{
    const TDateTime now = Now();
    if (afterNewDay) {
        const TDateTime day = IsAtOrAfterResetHour(now) ? now : now - 1;
        PreviousDateTime = AtHour(day, DailyShiftResetSchedule);
    } else {
        TDateTime t = now;
        for (int i = 0; i < 24; ++i) {
            if (HourOf(t) == DailyShiftResetSchedule) {
                PreviousDateTime = AtHour(t, DailyShiftResetSchedule);
                break;
            }
            t -= 1.0 / 24;
        }
    }
    Save();
}

void CMachineData::RunNewDay()
{
    NewDayRunning = true;
    // The statistics window skips its ticks while a day change runs: the flag always clears.
    Step(*this, "hour-slot gaps", [&] {
        for (int p = 0; p < 24; ++p) FillHourSlotGaps(p);
    });
    if (ActivateShiftSPCFeature) Step(*this, "SPC flags", [&] { ResetSPCFlags(); });
    Step(*this, "new day", [&] { OnNewDay(); });
    NewDayRunning = false;
    if (ShiftReportActivated)
        Step(*this, "shift report upload", [&] { UploadPendingShiftMtbaReports(); });
}

// The rows that close a production day: the hour in progress and the day, with the watches
// paused so both rows see the same down-times.
void CMachineData::CloseDayRows()
{
    DebugLog("MachineData -> Saving daily report data into database");
    CMachineErrorLog* log = GetErrorLog();
    Step(*this, "pause timers", [&] { log->PauseDownTimeTimers(); });
    Step(*this, "hour row", [&] { SaveMCStatsReportForHour(PreviousHourDateTime); });
    Step(*this, "daily row", [&] { SaveMCStatsReport(true, 0); });
}

void CMachineData::OnNewDay()
{
    DebugLog("MachineData -> On New Day");
    CMachineErrorLog* log = GetErrorLog();
    CloseDayRows();
    SetReportPeriod(PreviousDateTime, PreviousDateTime + 1);
    Step(*this, "daily reports", [&] { WriteDailyReports(); });
    if (ShiftReportActivated) Step(*this, "shift reports", [&] { WriteShiftReports(true); });
    Step(*this, "resume timers", [&] { log->ResumeDownTimeTimers(); });
    Step(*this, "clear day", [&] { ClearDailyStatsData(); });
    Step(*this, "day start", [&] { UpdatePreviousDateTime(true); });
    Step(*this, "hour start", [&] { UpdatePreviousHourDateTime(); });
}

void CMachineData::OnChangingDailyShiftResetSchedule()
{
    DebugLog("MachineData -> On Changing Daily Shift Reset Schedule");
    CMachineErrorLog* log = GetErrorLog();
    CloseDayRows();
    SetReportPeriod(PreviousDateTime, Now());
    Step(*this, "daily reports", [&] { WriteDailyReports(); });
    if (ShiftReportActivated) Step(*this, "shift reports", [&] { WriteShiftReports(false); });
    Step(*this, "resume timers", [&] { log->ResumeDownTimeTimers(); });
    Step(*this, "clear day", [&] { ClearDailyStatsData(); });
    Step(*this, "hour start", [&] { UpdatePreviousHourDateTime(); });
}

void CMachineData::RunNewHour() { OnNewHour(); }

void CMachineData::OnNewHour()
{
    DebugLog("MachineData -> On New Hour");
    DebugLog("MachineData -> Saving hourly report data into database");
    CurrentHour = HourOf(Now());
    // An hour in which nothing refreshed would leave its slot 0, and the next row would take
    // the whole day's total as its own hour: the gaps take the last total first.
    FillHourSlotsToNow();
    SaveMCStatsReport(false, CurrentHour);
    UpdatePreviousHourDateTime();
}

void CMachineData::RefreshHourInterval()
{
    DebugLog("MachineData -> Refresh Hour Interval");
    if (IsNewHour(Now(), PreviousHourDateTime))
        RunNewHour();
    else
        CurrentHour = HourOf(Now());
}

void CMachineData::NoteClockChange()
{
    const TDateTime wall = Now();
    const auto mono = rtl::CurrentClock().Monotonic();
    if (TickSeen) {
        const double wallSeconds = (wall - LastTickWall) * 86400.0;
        const double monoSeconds = std::chrono::duration<double>(mono - LastTickMono).count();
        // Ticks come every second: a wall clock more than a minute behind was set back, and the
        // hour it went back into lasts that much longer (a clock set forward skips hours, whose
        // slots the next hour fills).
        const double back = monoSeconds - wallSeconds;
        if (back > 60) {
            std::int32_t& extra = RepeatedSeconds[HourOf(wall) % 24];
            extra = std::int32_t(std::min<double>(double(extra) + back, 86400.0));
        }
    }
    LastTickWall = wall;
    LastTickMono = mono;
    TickSeen = true;
}

void CMachineData::UpdateSprintUPH()
{
    const std::uint32_t uph = GetUPH();
    if (uph == 0 || uph > SprintUPH) SprintUPH = uph;
    const std::uint32_t day = GetUPHPerDay();
    if (day == 0 || day > SprintUPHPerDay) SprintUPHPerDay = day;
}

bool CMachineData::RequestSPCForCurrentShift()
{
    if (!ActivateShiftSPCFeature) return false;
    const std::uint16_t shift = GetCurrentSPCShift();
    return !IsSPCRequired(shift) && RequestSPCForShift(shift);
}

bool CMachineData::OnEndLot()
{
    DebugLog("MachineData -> On End Lot");
    DebugLog("MachineData -> Saving report data into database");
    RefreshFromPLC();
    InsertStatsReport();
    owedLotReports_.WriteAll();
    AnsiString name = statsrows::LotReportOf(LotReportFolder, LotNo);
    LotReportFailure.clear();
    if (name.empty()) {
        const size_t owed = owedLotReports_.size();
        const AnsiString failed = Step(*this, "lot report", [&] { name = WriteLotReport(LotNo); });
        if (!failed.empty())
            LotReportFailure =
                statsrows::UnwrittenLotReportText(LotNo, failed, owedLotReports_.size() > owed);
    }
    const bool cleared = ClearAllDBData();
    if (LotMtbaReportServerPath.empty()) return cleared;
    // No report, no copy: the history records the failed upload.
    const bool ok = !name.empty() &&
                    UploadReportFile(LotReportFolder + "\\" + name, LotMtbaReportServerPath + name);
    AddUploadHistory(name, ok);
    return cleared;
}

bool CMachineData::ClearAllData()
{
    DebugLog("MachineData -> Clearing all data");
    LastReadTime = 0;
    const bool cleared = ClearPLCCountersOrHold();
    TestTime = 0;
    TotalInput = TotalOutput = TotalGoodOutput = TotalTested = 0;
    PlannedProdTime = OperatingTime = DownTimeAssist = DownTimeIdle = DownTimeAssistCount = 0;
    SprintUPH = 0;
    LotNo.clear();
    LotStartTime = LotEndTime = 0;
    DebugLog("MachineData -> Reseting PLC data values");
    Save();
    return cleared;
}

bool CMachineData::ClearAllDBData()
{
    const bool cleared = ClearAllData();
    DebugLog("MachineData -> Clearing all db data");
    // A purge that fails must not stop the clearing: the lot watches would go on holding the
    // ended lot's times into the next lot.
    try {
        PurgeStatsReport();
        PurgeMCStatsReport();
    } catch (const std::exception& e) {
        DebugLog(AnsiString("ERROR: --> statistics purge failed: ") + e.what());
    }
    CMachineErrorLog* log = GetErrorLog();
    log->RecordPurgeDays = ErrorLogDBRecordPurge;
    try {
        log->ResetErrorTimers();
    } catch (const std::exception& e) {
        DebugLog(AnsiString("ERROR: --> error log purge failed: ") + e.what());
    }
    Step(*this, "report purge", [&] { PurgeReportFiles(); });
    return cleared;
}

void CMachineData::ClearDailyStatsData()
{
    DebugLog("MachineData -> Clearing daily stats data");
    ResetDailyTotals();
    CMachineErrorLog* log = GetErrorLog();
    log->RecordPurgeDays = ErrorLogDBRecordPurge;
    log->ResetDailyTimers();
    Save();
}

void CMachineData::ResetDailyTotals()
{
    for (Hourly* a :
         {&TotalInputHourly, &TotalOutputHourly, &TotalGoodOutputHourly, &TotalTestedHourly,
          &TotalProductionTimeHourly, &TotalOperatingTimeHourly, &TotalDownTimeAssistHourly,
          &TotalDownTimeIdleHourly, &TotalDownTimeAssistCountHourly, &TotalNonProdIdleHourly})
        a->fill(0);
    RepeatedSeconds.fill(0);
    DBDataRecorded.fill(false);
    AccumulatedTotalHourlyInput = AccumulatedTotalHourlyOutput = 0;
    AccumulatedTotalHourlyGoodOutput = AccumulatedTotalHourlyTested = 0;
    AccumulatedTotalHourlyProductionTime = AccumulatedTotalHourlyOperatingTime = 0;
    AccumulatedTotalHourlyDownTimeAssist = AccumulatedTotalHourlyDownTimeIdle = 0;
    AccumulatedTotalHourlyDownTimeAssistCount = AccumulatedTotalHourlyNonProdIdle = 0;
    NonProdIdle = 0;
    SprintUPHPerDay = 0;
    Save();
}

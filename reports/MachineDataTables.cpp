// The statistics rows: one StatsReport row per lot, one MCStatsReport row per hour slot and per
// production day.
#include "core/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/StatsReportRows.h"

#include <cmath>
#include <functional>

namespace {

using namespace statsrows;

// The pieces form one statement when joined in order, so each one before the last ends in a blank.
// A new column has to go into the column list, the VALUES list at the same position, and
// kRowUpdate below.
constexpr const char* kRowInsert[] = {
    "INSERT INTO MCStatsReport ",
    "(ReportDate, UPH, CycleTime, TestTime, TotalInput, TotalOutput, TotalTested, "
    "PlannedProdTime, OperatingTime, ",
    "DownTimeAssist, DownTimeFailure, DownTimeIdle, NonProdIdle, DownTimeTotal, AssistCount, "
    "FailureCount, IdleCount, TotalDownTimeCount, ",
    "Availability, Performance, Quality, OEE, MTBA, MTBF, MTTA, MTTR, MUBA, Yield, LotNo, "
    "SprintUPH, IsNewDay) ",
    "VALUES (:ReportDate, :UPH, :CycleTime, :TestTime, :TotalInput, :TotalOutput, :TotalTested, "
    ":PlannedProdTime, :OperatingTime, ",
    ":DownTimeAssist, :DownTimeFailure, :DownTimeIdle, :NonProdIdle, :DownTimeTotal, "
    ":AssistCount, :FailureCount, :IdleCount, :TotalDownTimeCount, ",
    ":Availability, :Performance, :Quality, :OEE, :MTBA, :MTBF, :MTTA, :MTTR, :MUBA, :Yield, "
    ":LotNo, :SprintUPH, :IsNewDay)"};

// The row is found by its exact ReportDate, so the hourly savers must produce the same timestamp
// each time they address one hour. The IsNewDay condition is needed because a day row and the row
// of hour 23 can both carry 23:59:59 of the same date.
constexpr const char* kRowUpdate[] = {
    "UPDATE MCStatsReport SET ",
    "ReportDate = :ReportDate, UPH = :UPH, CycleTime = :CycleTime, TestTime = :TestTime, "
    "TotalInput = :TotalInput, TotalOutput = :TotalOutput, TotalTested = :TotalTested, "
    "PlannedProdTime = :PlannedProdTime, OperatingTime = :OperatingTime, ",
    "DownTimeAssist = :DownTimeAssist, DownTimeFailure = :DownTimeFailure, DownTimeIdle = "
    ":DownTimeIdle, NonProdIdle = :NonProdIdle, DownTimeTotal = :DownTimeTotal, AssistCount = "
    ":AssistCount, FailureCount = :FailureCount, IdleCount = :IdleCount, TotalDownTimeCount = "
    ":TotalDownTimeCount, ",
    "Availability = :Availability, Performance = :Performance, Quality = :Quality, OEE = :OEE, "
    "MTBA = :MTBA, MTBF = :MTBF, MTTA = :MTTA, MTTR = :MTTR, MUBA = :MUBA, Yield = :Yield, LotNo "
    "= :LotNo, SprintUPH = :SprintUPH, IsNewDay = :IsNewDay ",
    "WHERE ReportDate = :ReportDate AND IsNewDay = :HourlyRow"};

// Floor drops the time of day, so any moment of a day gives the same result: hour 14 becomes
// 14:59:59 of that day. The milliseconds stay zero to keep the value repeatable.
TDateTime AtEndOfHour(TDateTime day, unsigned hour)
{
    return std::floor(day) + EncodeTime(Word(hour), 59, 59, 0);
}

// The figures of a row, lot or day alike.
struct FigureSet {
    // The sets are filled by position, and several neighbours share a signature, so two getters in
    // the wrong order would still compile and end up in each other's columns.
    std::uint32_t (CMachineData::*uph)();
    std::uint32_t (CMachineData::*cycleTime)();
    double (CMachineData::*availability)();
    double (CMachineData::*performance)();
    double (CMachineData::*quality)();
    double (CMachineData::*oee)();
    double (CMachineData::*mtba)();
    double (CMachineData::*mtta)();
    double (CMachineData::*muba)();
    double (CMachineData::*yield)();
};

// Calls the getters of the set on the machine object. Test time and sprint UPH come straight from
// the machine, so lot rows and day rows take them from the same fields.
void FillFigures(Row& r, CMachineData& m, const FigureSet& f)
{
    r.uph = (m.*f.uph)();
    r.cycleTime = (m.*f.cycleTime)();
    r.availability = (m.*f.availability)();
    r.performance = (m.*f.performance)();
    r.quality = (m.*f.quality)();
    r.oee = (m.*f.oee)();
    r.mtba = (m.*f.mtba)();
    r.mtta = (m.*f.mtta)();
    r.muba = (m.*f.muba)();
    r.yield = (m.*f.yield)();
    r.testTime = m.TestTime;
    r.sprintUph = m.SprintUPH;
}

}  // namespace

// Computes one figure from two totals, picked by a letter; an unknown letter gives 0. For 'H', 'C'
// and 'P' the second total is a time in seconds. With a = 1200 and b = 1800, hours is 0.5, so 'H'
// gives 2400 per hour and 'C' gives 3600000 / 2400 = 1500 milliseconds per unit.
long double CMachineData::CalculateStatistic(char code, std::uint32_t a, std::uint32_t b) const
{
    // Covers every division by b below, so a slot without operating time or without assists yields
    // 0 rather than infinity.
    if (b == 0) return 0;
    const long double la = a, lb = b;
    // Hours and minutes are narrowed to float on purpose of the arithmetic below; widening them
    // would change the last digits of the figures stored.
    const float hours = float(double(b) / 3600);
    const float minutes = float(double(b) / 60);
    switch (code) {
        case 'A':
            return la / lb;
        case 'C': {
            const float u = float(la / hours);
            // With a = 0 the rate is 0 and has no cycle time, so 0 is returned instead of dividing
            // by it.
            return u == 0 ? 0 : 3600000.0L / u;
        }
        case 'H':
            return la / hours;
        case 'M':
            return la / lb;
        case 'P': {
            const float u = float(la / hours);
            const float x = float(u / 60.0f);
            return x == 0 ? 0 : (la / minutes) / x;
        }
        case 'Q':
            return la / lb;
        case 'T':
            return la / lb;
        case 'U':
            return la / lb;
        case 'Y':
            return la / lb * 100;
        default:
            return 0;
    }
}

// Gives the last second of the production day that begins at dayStart. A start at 07:00 on the 3rd
// gives 06:59:59 on the 4th, and a start in the midnight hour gives 23:59:59 on the same date.
// Minutes of the start are ignored.
TDateTime CMachineData::DailyReportDate(TDateTime dayStart)
{
    Word h, n, s, ms;
    DecodeTime(dayStart, h, n, s, ms);
    if (h > 0) return AtEndOfHour(std::floor(dayStart) + 1, h - 1u);
    return AtEndOfHour(dayStart, 23);
}

bool CMachineData::InsertStatsReport()
{
    // A lot has at most one row from here: a repeated call for a stored lot reports success and
    // writes nothing.
    if (LotRowStored(*this, LotNo)) return true;
    CMachineErrorLog* log = GetErrorLog();
    Row r;
    r.reportDate = LotEndTime;
    FillFigures(r, *this,
                {&CMachineData::GetUPH, &CMachineData::GetCycleTime, &CMachineData::GetAvailability,
                 &CMachineData::GetPerformance, &CMachineData::GetQuality, &CMachineData::GetOEE,
                 &CMachineData::GetMTBA, &CMachineData::GetMTTA, &CMachineData::GetMUBA,
                 &CMachineData::GetYield});
    r.input = TotalInput;
    r.output = CountedOutput();
    r.tested = TotalTested;
    r.planned = GetPlannedProductionTime();
    r.operating = GetOperatingTime();
    // The error log may be absent; the assist and idle figures are then stored as 0 and the row is
    // still written.
    r.assist = log ? std::uint32_t(log->GetAssistDowntime()) : 0;
    r.idle = log ? std::uint32_t(log->GetIdleDowntime()) : 0;
    r.assistCount = log ? std::uint32_t(log->GetAssistCount()) : 0;
    r.idleCount = log ? log->GetIdleCount() : 0;
    r.lotNo = LotNo;
    return Run(*this, kLotInsert, r, false);
}

namespace {

// Builds the row of hour slot s from the hourly counters. It leaves reportDate unset, so the
// caller must fill it in before running a statement. Both callers pass a slot from 0 to 23.
Row HourRow(CMachineData& m, std::uint16_t s)
{
    Row r;
    const auto input = std::uint32_t(m.GetHourlyInput(s));
    const auto output = std::uint32_t(m.ActivateUseTotalGoodOutputOnly ? m.GetHourlyGoodOutput(s)
                                                                       : m.GetHourlyOutput(s));
    const auto operating = std::uint32_t(m.GetHourlyOperatingTime(s));
    const auto planned = std::uint32_t(m.GetHourlyProductionTime(s));
    const auto assist = std::uint32_t(m.GetHourlyDownTimeAssist(s));
    const auto count = std::uint32_t(m.GetHourlyAssistCount(s));
    // Rates are cut off, not rounded: 1999.9 is stored as 1999.
    auto clip = [](long double v) { return std::int64_t(std::trunc(v)); };
    r.uph = clip(m.CalculateStatistic('H', input, operating));
    r.cycleTime = clip(m.CalculateStatistic('C', input, operating));
    r.testTime = m.TestTime;
    r.input = input;
    r.output = output;
    r.tested = std::uint32_t(m.GetHourlyTested(s));
    r.planned = planned;
    r.operating = operating;
    r.assist = assist;
    r.idle = std::uint32_t(m.GetHourlyDownTimeIdle(s));
    r.nonProdIdle = std::uint32_t(m.GetHourlyNonProdIdle(s));
    r.assistCount = count;
    r.availability = double(m.CalculateStatistic('A', operating, planned));
    r.performance = double(m.CalculateStatistic('P', input, operating));
    r.quality = double(m.CalculateStatistic('Q', output, input));
    // The narrowing to float after each step affects the last digits, and GetOEEPerShift
    // multiplies in the same order. Availability 0.8, performance 1 and quality 0.9 give 0.72.
    r.oee = r.quality * double(float(r.performance * double(float(r.availability))));
    r.mtba = double(m.CalculateStatistic('M', operating, count));
    r.mtta = double(m.CalculateStatistic('T', assist, count));
    r.muba = double(m.CalculateStatistic('U', input, count));
    r.yield = double(m.CalculateStatistic('Y', output, input));
    r.sprintUph = m.SprintUPH;
    return r;
}

}  // namespace

// Saves either the day row or the row of the hour that ended when the given hour began: hour 9
// saves slot 8, dated 08:59:59. For a day row the hour is ignored, and the row is inserted without
// consulting DBDataRecorded.
bool CMachineData::SaveMCStatsReport(bool isNewDay, std::uint16_t hour)
{
    if (isNewDay) {
        Row r;
        r.reportDate = DailyReportDate(PreviousDateTime);
        FillFigures(r, *this,
                    {&CMachineData::GetUPHPerDay, &CMachineData::GetCycleTimePerDay,
                     &CMachineData::GetAvailabilityPerDay, &CMachineData::GetPerformancePerDay,
                     &CMachineData::GetQualityPerDay, &CMachineData::GetOEEPerDay,
                     &CMachineData::GetMTBAPerDay, &CMachineData::GetMTTAPerDay,
                     &CMachineData::GetMUBAPerDay, &CMachineData::GetYieldPerDay});
        r.input = GetTotalInputPerDay();
        r.output =
            ActivateUseTotalGoodOutputOnly ? GetTotalGoodOutputPerDay() : GetTotalOutputPerDay();
        r.tested = GetTotalTestedPerDay();
        r.planned = GetPlannedProductionTimePerDay();
        r.operating = GetOperatingTimePerDay();
        r.assist = GetDownTimeAssistPerDay();
        r.idle = GetDownTimeIdlePerDay();
        r.nonProdIdle = GetNonProdIdlePerDay();
        r.assistCount = GetAssistCountPerDay();
        r.isNewDay = true;
        return Run(*this, kRowInsert, r, true);
    }
    // Hour 0 needs its own case because (0 - 1) % 24 is -1 in C++, which would turn into 65535 as
    // a slot.
    const std::uint16_t s = hour == 0 ? 23 : std::uint16_t((hour - 1) % 24);
    Row r = HourRow(*this, s);
    const TDateTime now = Now();
    // Just after midnight the finished hour belongs to yesterday, hence the step back by one day.
    // Other hours take today's date from the clock, so the call must come on the day of the hour
    // it saves.
    r.reportDate = hour == 0 ? AtEndOfHour(std::floor(now) - 1, 23) : AtEndOfHour(now, s);
    // The flag decides between update and insert. It must refer to a row with this very
    // ReportDate, since the update looks the row up by that date.
    const bool ok =
        DBDataRecorded[s] ? Run(*this, kRowUpdate, r, true) : Run(*this, kRowInsert, r, true);
    // The flag is set only after a successful write, so a failed insert is tried as an insert
    // again next time.
    if (ok) {
        DBDataRecorded[s] = true;
        Save();
    }
    return ok;
}

// Here the time lies inside the hour to be saved, unlike the hour passed to SaveMCStatsReport:
// 14:20 saves slot 14, dated 14:59:59 on the date of the argument.
bool CMachineData::SaveMCStatsReportForHour(TDateTime time)
{
    Word h, n, sec, ms;
    DecodeTime(time, h, n, sec, ms);
    const std::uint16_t s = std::uint16_t(h % 24);
    Row r = HourRow(*this, s);
    r.reportDate = AtEndOfHour(time, s);
    const bool ok =
        DBDataRecorded[s] ? Run(*this, kRowUpdate, r, true) : Run(*this, kRowInsert, r, true);
    if (ok) {
        DBDataRecorded[s] = true;
        Save();
    }
    return ok;
}

namespace {

// The table name is joined into the text because SQL parameters cannot stand for identifiers; both
// callers pass literals. Database errors are not caught here and reach the caller.
void Purge(const AnsiString& alias, const char* table, std::uint16_t days)
{
    db::TQuery q;
    q.setDatabaseName(alias);
    q.SQL()->Add(AnsiString("DELETE FROM ") + table + " WHERE ReportDate < :CurrentDateTime");
    // A TDateTime counts in days, so subtracting the day count moves the limit back by that many
    // days at the current time of day. With 0 days, every row dated before now goes.
    q.ParamByName("CurrentDateTime")->setAsDateTime(Now() - double(days));
    q.Prepare();
    q.ExecSQL();
}

}  // namespace

void CMachineData::PurgeStatsReport() { Purge(DatabaseName, "StatsReport", RecordPurge); }

void CMachineData::PurgeMCStatsReport() { Purge(DatabaseName, "MCStatsReport", RecordPurge); }

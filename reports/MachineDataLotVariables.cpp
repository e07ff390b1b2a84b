// The lot figures after "MD_" that both programs answer alike.
#include "core/DateUtils.h"
#include "platform/rtl/DateTime.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"

#include <cmath>
#include <functional>

namespace {

// Long long takes both signed and unsigned 32-bit figures without changing their value.
AnsiString Num(long long n) { return std::to_string(n); }
AnsiString Dhms(double seconds)
{
    // Negative seconds become 0 because converting a negative double to unsigned is undefined.
    // Fractions of a second are dropped.
    return velmarke::FormatDuration(seconds > 0 ? unsigned(seconds) : 0u, "d", "h", "m", "s");
}
// In this format "nn" stands for minutes, and AM/PM turns "h" into the 12-hour clock.
AnsiString LotTime(TDateTime t) { return FormatDateTime("dd/mm/yyyy h:nn:ss AM/PM", t); }

}  // namespace

bool CMachineData::LotFigure(const AnsiString& rest, AnsiString& out)
{
    CMachineErrorLog* log = GetErrorLog();
    // Each name is paired with a function, not a value, so that only the figure asked for is
    // worked out. The functions capture by reference and are valid only during this call.
    const struct {
        const char* name;
        std::function<AnsiString()> value;
    } lot[] = {
        {"DATA_START_TIME", [&] { return LotTime(LotStartTime); }},
        {"DATA_END_TIME", [&] { return LotTime(LotEndTime); }},
        {"UPH", [&] { return Num(GetUPH()); }},
        {"SPRINT_UPH", [&] { return Num(SprintUPH); }},
        {"CYCLE_TIME", [&] { return Num(GetCycleTime()); }},
        {"TEST_TIME", [&] { return Num(TestTime); }},
        {"TOTAL_INPUT", [&] { return Num(TotalInput); }},
        {"TOTAL_OUTPUT", [&] { return Num(CountedOutput()); }},
        {"TOTAL_TESTED", [&] { return Num(TotalTested); }},
        {"PLANNED_PRODUCTION_TIME", [&] { return Dhms(log->GetPlannedProductionTime()); }},
        {"OPERATING_TIME", [&] { return Dhms(GetOperatingTime()); }},
        {"DOWNTIME_ASSIST", [&] { return Dhms(log->GetAssistDowntime()); }},
        {"DOWNTIME_IDLE", [&] { return Dhms(log->GetIdleDowntime()); }},
        {"TOTAL_ASSIST_COUNT", [&] { return Num(std::uint32_t(log->GetAssistCount())); }},
        {"TOTAL_IDLE_COUNT", [&] { return Num(std::uint32_t(log->GetIdleCount())); }},
        {"AVAILABILITY", [&] { return TwoDecimals(GetAvailability() * 100); }},
        {"PERFORMANCE", [&] { return TwoDecimals(GetPerformance() * 100); }},
        {"QUALITY", [&] { return TwoDecimals(GetQuality() * 100); }},
        {"OEE", [&] { return TwoDecimals(GetOEE() * 100); }},
        {"MTBA", [&] { return Dhms(std::trunc(GetMTBA())); }},
        {"MTTA", [&] { return Dhms(std::trunc(GetMTTA())); }},
        {"MUBA", [&] { return TwoDecimals(GetMUBA()); }},
        {"YIELD", [&] { return TwoDecimals(GetYield()); }},
        {"LOTNO", [&] { return LotNo; }},
    };
    // The name must match in full. On a match the text goes to `out`; otherwise `out` is left
    // untouched.
    for (const auto& f : lot)
        if (rest == f.name) {
            out = f.value();
            return true;
        }
    // These names are answered with a plain "0", also where the related figures, such as MTBA, are
    // written as a duration.
    for (const char* zero : {"DOWNTIME_FAILURE", "DOWNTIME_TOTAL", "TOTAL_FAILURE_COUNT",
                             "TOTAL_DOWNTIME_COUNT", "MTBF", "MTTR", "MUBE", "MUBF"})
        if (rest == zero) {
            out = "0";
            return true;
        }
    // False tells the caller that the name is not a lot figure, which differs from a known figure
    // whose value is 0.
    return false;
}

// The production figures of the lot, in both programs.
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/ProductionFigures.h"

using namespace figures;

std::uint32_t CMachineData::GetPlannedProductionTime()
{
    CMachineErrorLog* log = GetErrorLog();
    // Without an error log there is no planned time to report, so the lot figures that rest on it
    // fall to 0.
    return log ? std::uint32_t(log->GetPlannedProductionTime()) : 0;
}

std::uint32_t CMachineData::GetOperatingTime()
{
    CMachineErrorLog* log = GetErrorLog();
    if (!log) return 0;
    const std::uint32_t planned = std::uint32_t(log->GetPlannedProductionTime());
    // Each down time is made unsigned 32-bit before the widening, so the sum cannot wrap. Planned
    // 5000 with assist 400 and idle 100 gives 4500; down time equal to or above the planned time
    // gives 0.
    const std::uint64_t down = std::uint64_t(std::uint32_t(log->GetAssistDowntime())) +
                               std::uint32_t(log->GetIdleDowntime());
    return planned > down ? std::uint32_t(planned - down) : 0;
}

std::uint32_t CMachineData::GetUPH()
{
    if (!GetErrorLog()) return 0;
    return Uph(TotalInput, GetOperatingTime());
}

std::uint32_t CMachineData::GetCycleTime()
{
    const std::uint32_t uph = GetUPH();
    // Rounded down as in the day's figure: a rate of 8000 gives 450, and no rate gives 0.
    return uph == 0 ? 0 : 3600000u / uph;
}

double CMachineData::GetAvailability()
{
    if (!GetErrorLog()) return 0;
    return Ratio(GetOperatingTime(), GetPlannedProductionTime());
}

double CMachineData::GetPerformance()
{
    return Performance(TotalInput, GetOperatingTime(), GetUPH());
}

double CMachineData::GetQuality()
{
    // Unlike the day's quality, this stays in double throughout. It needs no error log, so it can
    // be nonzero while availability is 0.
    return TotalInput == 0 ? 0 : double(CountedOutput()) / double(TotalInput);
}

double CMachineData::GetOEE() { return Oee(GetQuality(), GetPerformance(), GetAvailability()); }

double CMachineData::GetMTBA()
{
    CMachineErrorLog* log = GetErrorLog();
    if (!log) return 0;
    const std::uint32_t count = std::uint32_t(log->GetAssistCount());
    const std::uint32_t op = GetOperatingTime();
    // Without assists the operating time itself is the figure, as for the day, but no step is
    // rounded to float.
    return count == 0 ? double(op) : double(op) / double(count);
}

double CMachineData::GetMTTA()
{
    CMachineErrorLog* log = GetErrorLog();
    if (!log) return 0;
    const std::uint32_t count = std::uint32_t(log->GetAssistCount());
    return count == 0 ? 0 : double(std::uint32_t(log->GetAssistDowntime())) / double(count);
}

double CMachineData::GetMUBA()
{
    CMachineErrorLog* log = GetErrorLog();
    if (!log) return 0;
    const std::uint32_t count = std::uint32_t(log->GetAssistCount());
    // An input of 900 with 3 assists gives 300; with none it gives 900.
    return count == 0 ? double(TotalInput) : double(TotalInput) / double(count);
}

double CMachineData::GetYield()
{
    return TotalInput == 0 ? 0 : double(CountedOutput()) / double(TotalInput) * 100;
}

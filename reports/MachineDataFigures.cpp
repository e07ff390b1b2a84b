// The production figures of the production day and each hour slot, and the output the primary
// program counts. Steps that the figures define in single precision are rounded to float where
// they happen; the rest is double.
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/ProductionFigures.h"

#include <cmath>

using namespace figures;

// The lot figures and the yield-loss check share this choice, so they agree on what counts as
// output. The day's quality makes the same choice on its own accumulated counters.
std::uint32_t CMachineData::CountedOutput() const
{
    return ActivateUseTotalGoodOutputOnly ? TotalGoodOutput : TotalOutput;
}

// --- Day ---

std::uint32_t CMachineData::GetOperatingTimePerDay() const
{
    // Added in 64 bits because the sum of two 32-bit down times could wrap and then look small.
    const std::uint64_t down =
        std::uint64_t(AccumulatedTotalHourlyDownTimeAssist) + AccumulatedTotalHourlyDownTimeIdle;
    // Compared before subtracting, since an unsigned difference below zero would wrap to a huge
    // time. Production 3600 with assist 600 and idle 300 gives 2700; with down time of 3600 or
    // more it gives 0.
    return AccumulatedTotalHourlyProductionTime > down
               ? std::uint32_t(AccumulatedTotalHourlyProductionTime - down)
               : 0;
}

std::uint32_t CMachineData::GetUPHPerDay()
{
    // Without an error log this figure is 0, even though the day's counters are members of this
    // class and may hold values.
    if (!GetErrorLog()) return 0;
    return Uph(AccumulatedTotalHourlyInput, GetOperatingTimePerDay());
}

std::uint32_t CMachineData::GetCycleTimePerDay()
{
    const std::uint32_t uph = GetUPHPerDay();
    // Whole-number division drops the remainder, so a rate of 7000 gives 514. The zero test keeps
    // a day without a rate from dividing by zero.
    return uph == 0 ? 0 : 3600000u / uph;
}

double CMachineData::GetAvailabilityPerDay()
{
    if (!GetErrorLog()) return 0;
    return Ratio(GetOperatingTimePerDay(), AccumulatedTotalHourlyProductionTime);
}

double CMachineData::GetPerformancePerDay()
{
    return Performance(AccumulatedTotalHourlyInput, GetOperatingTimePerDay(), GetUPHPerDay());
}

double CMachineData::GetQualityPerDay()
{
    // The output is rounded to float before the division. A float holds whole numbers exactly only
    // up to 16777216, so a larger count may shift slightly here; the input is not rounded.
    const std::uint32_t out = ActivateUseTotalGoodOutputOnly ? AccumulatedTotalHourlyGoodOutput
                                                             : AccumulatedTotalHourlyOutput;
    return AccumulatedTotalHourlyInput == 0
               ? 0
               : double(float(out)) / double(AccumulatedTotalHourlyInput);
}

double CMachineData::GetOEEPerDay()
{
    return Oee(GetQualityPerDay(), GetPerformancePerDay(), GetAvailabilityPerDay());
}

double CMachineData::GetMTBAPerDay()
{
    if (!GetErrorLog()) return 0;
    const std::uint32_t count = AccumulatedTotalHourlyDownTimeAssistCount;
    const std::uint32_t op = GetOperatingTimePerDay();
    // With no assists the whole operating time stands as the figure. An operating time of 7200
    // with 4 assists gives 1800.
    return count == 0 ? double(op) : double(float(op)) / double(count);
}

double CMachineData::GetMTTAPerDay()
{
    if (!GetErrorLog()) return 0;
    const std::uint32_t count = AccumulatedTotalHourlyDownTimeAssistCount;
    // No assists gives 0 here, unlike the figures before and after, which fall back to the
    // undivided total.
    return count == 0 ? 0 : double(float(AccumulatedTotalHourlyDownTimeAssist)) / double(count);
}

double CMachineData::GetMUBAPerDay()
{
    if (!GetErrorLog()) return 0;
    const std::uint32_t count = AccumulatedTotalHourlyDownTimeAssistCount;
    return count == 0 ? double(AccumulatedTotalHourlyInput)
                      : double(float(AccumulatedTotalHourlyInput)) / double(count);
}

// Quality is a fraction and yield a percentage: 0.985 becomes 98.5.
double CMachineData::GetYieldPerDay() { return GetQualityPerDay() * 100; }

// --- Hour slots ---

namespace {

// A time figure is capped at its hour's length (`cap` seconds; 0 for a count, which has none).
std::int32_t HourFigure(const CMachineData::Hourly& slots, std::uint16_t hour,
                        std::uint16_t resetHour, std::int32_t cap)
{
    // The slots hold running totals, so an hour's figure is its slot minus the one before. With
    // 380 in slot 8, 500 in slot 9 and the reset at another hour, hour 9 gives 120. The range test
    // comes first because the hour is used as an index.
    if (hour > 23) return 0;
    const bool capped = cap > 0;
    // At the reset hour counting starts afresh, so the slot is already the hour's figure and
    // nothing is subtracted.
    if (hour == resetHour) {
        const std::int32_t v = slots[hour];
        // Compared as unsigned, so a negative slot also counts as above the cap and gives the cap.
        // A count, having no cap, is returned as stored.
        if (capped && std::uint32_t(v) > std::uint32_t(cap)) return cap;
        return v;
    }
    // The slots form a ring: hour 0 continues from hour 23 unless it is the reset hour.
    const std::int32_t previous = slots[hour == 0 ? 23 : hour - 1];
    // Subtracted as unsigned because signed overflow is undefined. A total that passes from
    // 2147483647 to -2147483648 still gives 1.
    const std::int32_t d = std::int32_t(std::uint32_t(slots[hour]) - std::uint32_t(previous));
    // A slot that is lower than the one before, such as one still at zero, gives 0 and not a
    // negative figure.
    if (d <= 0) return 0;
    return capped && d > cap ? cap : d;
}

std::int32_t Raw(const CMachineData::Hourly& slots, std::uint16_t hour)
{
    // Gives the running total itself, with no subtraction and no cap.
    return hour > 23 ? 0 : slots[hour];
}

}  // namespace

std::int32_t CMachineData::HourLength(std::uint16_t h) const
{
    // Seconds that the clock repeats lengthen the hour: 1800 of them raise the cap to 5400. An
    // hour above 23 must not index the array; its length has no effect, as HourFigure returns 0
    // for it.
    return 3600 + (h < 24 ? RepeatedSeconds[h] : 0);
}

std::int32_t CMachineData::GetHourlyInput(std::uint16_t h) const
{
    return HourFigure(TotalInputHourly, h, DailyShiftResetSchedule, 0);
}
std::int32_t CMachineData::GetHourlyOutput(std::uint16_t h) const
{
    return HourFigure(TotalOutputHourly, h, DailyShiftResetSchedule, 0);
}
std::int32_t CMachineData::GetHourlyGoodOutput(std::uint16_t h) const
{
    return HourFigure(TotalGoodOutputHourly, h, DailyShiftResetSchedule, 0);
}
std::int32_t CMachineData::GetHourlyTested(std::uint16_t h) const
{
    return HourFigure(TotalTestedHourly, h, DailyShiftResetSchedule, 0);
}
std::int32_t CMachineData::GetHourlyProductionTime(std::uint16_t h) const
{
    // The time figures pass the hour's own length as cap, so an hour with repeated seconds may
    // exceed 3600.
    return HourFigure(TotalProductionTimeHourly, h, DailyShiftResetSchedule, HourLength(h));
}
std::int32_t CMachineData::GetHourlyOperatingTime(std::uint16_t h) const
{
    return HourFigure(TotalOperatingTimeHourly, h, DailyShiftResetSchedule, HourLength(h));
}
std::int32_t CMachineData::GetHourlyDownTimeAssist(std::uint16_t h) const
{
    return HourFigure(TotalDownTimeAssistHourly, h, DailyShiftResetSchedule, HourLength(h));
}
std::int32_t CMachineData::GetHourlyDownTimeIdle(std::uint16_t h) const
{
    return HourFigure(TotalDownTimeIdleHourly, h, DailyShiftResetSchedule, HourLength(h));
}
std::int32_t CMachineData::GetHourlyNonProdIdle(std::uint16_t h) const
{
    return HourFigure(TotalNonProdIdleHourly, h, DailyShiftResetSchedule, HourLength(h));
}
std::int32_t CMachineData::GetHourlyAssistCount(std::uint16_t h) const
{
    return HourFigure(TotalDownTimeAssistCountHourly, h, DailyShiftResetSchedule, 0);
}
// The GetTotal...Hourly methods give the slot as stored, while the GetHourly... methods give the
// hour's share of it.
std::int32_t CMachineData::GetTotalInputHourly(std::uint16_t h) const
{
    return Raw(TotalInputHourly, h);
}
std::int32_t CMachineData::GetTotalOutputHourly(std::uint16_t h) const
{
    return Raw(TotalOutputHourly, h);
}
std::int32_t CMachineData::GetTotalGoodOutputHourly(std::uint16_t h) const
{
    return Raw(TotalGoodOutputHourly, h);
}
std::int32_t CMachineData::GetTotalTestedHourly(std::uint16_t h) const
{
    return Raw(TotalTestedHourly, h);
}
std::int32_t CMachineData::GetTotalProductionTimeHourly(std::uint16_t h) const
{
    return Raw(TotalProductionTimeHourly, h);
}
std::int32_t CMachineData::GetTotalOperatingTimeHourly(std::uint16_t h) const
{
    return Raw(TotalOperatingTimeHourly, h);
}
std::int32_t CMachineData::GetTotalDownTimeAssistHourly(std::uint16_t h) const
{
    return Raw(TotalDownTimeAssistHourly, h);
}
std::int32_t CMachineData::GetTotalDownTimeIdleHourly(std::uint16_t h) const
{
    return Raw(TotalDownTimeIdleHourly, h);
}
std::int32_t CMachineData::GetTotalDownTimeAssistCountHourly(std::uint16_t h) const
{
    return Raw(TotalDownTimeAssistCountHourly, h);
}

// --- Partial-reel check ---

std::int32_t CMachineData::GetUnPickQty(int lotSize) const
{
    // Widened to 64 bits so that the result can go below zero: a lot of 1000 with 1020 taken in
    // gives -20. A lot size of 0 gives 0.
    return lotSize == 0 ? 0 : std::int32_t(lotSize - std::int64_t(TotalInput));
}

std::uint32_t CMachineData::GetYieldLossQty() const
{
    return TotalInput == 0 ? 0 : TotalInput - CountedOutput();
}

std::uint16_t CMachineData::GetYieldLossPercentage(unsigned lotSize) const
{
    const std::uint32_t loss = GetYieldLossQty();
    if (TotalInput == 0 || lotSize == 0 || loss == 0) return 0;
    // The loss is measured against the lot size, not the input, and rounded down: 29 lost of 1000
    // gives 2. In 32 bits the product would wrap from a loss of 42949673.
    return std::uint16_t(std::uint64_t(loss) * 100u / lotSize);
}

std::uint16_t CMachineData::GetTotalYieldLossPercentage(int lotSize) const
{
    const std::uint16_t loss = GetYieldLossPercentage(unsigned(lotSize));
    if (loss == 0) return UserFactorInYieldLossPercentage;
    // Added as unsigned so that the sum cannot wrap in 16 bits. The cap of 100 is where
    // AvailableFactor reaches 0.
    const unsigned sum = unsigned(loss) + UserFactorInYieldLossPercentage;
    return std::uint16_t(sum > 100 ? 100 : sum);
}

namespace {

float AvailableFactor(std::uint16_t totalLossPercent)
{
    // The float rounding matters to the callers: a loss of 5 percent gives a factor just under
    // 0.95, so 1000 pieces come to slightly less than 950.
    return float((100.0 - double(totalLossPercent)) * 0.01);
}

}  // namespace

// Besides answering, this raises ForceAbortLot whenever the answer is no. A yes leaves the flag as
// it was and does not clear it.
bool CMachineData::IsAvailableQtyEnough(int lotSize, unsigned requiredQty)
{
    const std::int32_t unpicked = GetUnPickQty(lotSize);
    if (lotSize == 0 || unpicked <= 0) {
        ForceAbortLot = true;
        return false;
    }
    const float factor = AvailableFactor(GetTotalYieldLossPercentage(lotSize));
    const double available = std::floor(double(unpicked) * double(factor));
    // Strictly more than required is needed. A lot of 1000 with no input yet and a user factor of
    // 5 has 949 available after rounding down, so 948 passes and 949 fails.
    if (available > double(requiredQty)) return true;
    ForceAbortLot = true;
    return false;
}

std::int64_t CMachineData::GetAvailableQtyShown(int lotSize) const
{
    const float factor = AvailableFactor(GetTotalYieldLossPercentage(lotSize));
    // Rounds up where the check rounds down, so the same lot shows 950 against the 949 used in the
    // check. It leaves ForceAbortLot alone.
    return std::int64_t(std::ceil(double(GetUnPickQty(lotSize)) * double(factor)));
}

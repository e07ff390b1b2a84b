#include "core/DateUtils.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <cmath>
#include <limits>
#include <string>

namespace velmarke {

namespace {
constexpr double EndOfDayFraction = 0.999988425925926;  // 86399 / 86400

double DayNumber(TDateTime value) { return std::trunc(value); }
}  // namespace

AnsiString FormatDuration(unsigned seconds, const AnsiString& dayUnit, const AnsiString& hourUnit,
                          const AnsiString& minuteUnit, const AnsiString& secondUnit)
{
    const unsigned days = seconds / 86400u;
    const unsigned hours = seconds % 86400u / 3600u;
    const unsigned minutes = seconds % 86400u % 3600u / 60u;
    const unsigned secs = seconds % 60u;
    AnsiString text;
    if (days != 0) text += std::to_string(days) + dayUnit + " ";
    if (hours != 0) text += std::to_string(hours) + hourUnit + " ";
    if (minutes != 0) text += std::to_string(minutes) + minuteUnit + " ";
    text += std::to_string(secs) + secondUnit;
    return text;
}

TDateTime StartOfDay(TDateTime value)
{
    double day = DayNumber(value);
    if (day == 0) day = DayNumber(rtl::CurrentClock().Now());
    return day;
}

TDateTime EndOfDay(TDateTime value) { return StartOfDay(value) + EndOfDayFraction; }

std::int32_t SecondsBetween(TDateTime a, TDateTime b)
{
    // Whole milliseconds first, as moments are split everywhere else: two moments a whole number
    // of seconds apart must not lose a second to the rounding of their day fractions.
    const double s = std::trunc(std::nearbyint((a - b) * 86400000.0) / 1000.0);
    if (std::isnan(s)) return 0;
    if (s >= double(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (s <= double(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return std::int32_t(s);
}

bool IsNullDateTime(TDateTime value) { return DayNumber(value) == 0; }

bool IsDayOrMoreLater(TDateTime a, TDateTime b)
{
    return std::nearbyint((a - b) * 86400000.0) >= 86400000.0;
}

bool HoursDiffer(TDateTime a, TDateTime b)
{
    Word ha, hb, m, s, ms;
    DecodeTime(a, ha, m, s, ms);
    DecodeTime(b, hb, m, s, ms);
    return ha != hb;
}

}  // namespace velmarke

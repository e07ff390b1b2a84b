#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>

// Date helpers of the statistics, reports, error log and down-time clock. In the system's own
// namespace: the class library has its own SecondsBetween, which is never negative.
namespace velmarke {

// "1d 1h 1m 1s" with the units "d", "h", "m", "s": days, hours and minutes only when not 0, each
// followed by its unit and a blank; the seconds always, with nothing after their unit.
AnsiString FormatDuration(unsigned seconds, const AnsiString& dayUnit, const AnsiString& hourUnit,
                          const AnsiString& minuteUnit, const AnsiString& secondUnit);

// Midnight at the start of the value's day; a value without a date (day number 0) means today.
TDateTime StartOfDay(TDateTime value);
// 23:59:59.000 of the value's day (StartOfDay plus 86399/86400); no date means today.
TDateTime EndOfDay(TDateTime value);

// (a - b) in whole seconds, truncated toward zero after rounding to whole milliseconds; held to
// the range of a 32-bit integer.
std::int32_t SecondsBetween(TDateTime a, TDateTime b);

// True when the value carries no date (its day number, truncated toward zero, is 0).
bool IsNullDateTime(TDateTime value);
// True when a lies one day or more after b (to the millisecond).
bool IsDayOrMoreLater(TDateTime a, TDateTime b);
// True when the hours of day (0 to 23) differ; dates and minutes are not compared.
bool HoursDiffer(TDateTime a, TDateTime b);

}  // namespace velmarke

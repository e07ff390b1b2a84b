#pragma once
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <ctime>
#include <string_view>

// TDateTime as the class library has it: whole days since 1899-12-30, the fraction the time of
// day. Values are split at whole milliseconds, so 23:59:59.9996 reads as the next midnight.

// Raise EConvertError for a day or time that does not exist.
TDateTime EncodeDate(Word year, Word month, Word day);
TDateTime EncodeTime(Word hour, Word minute, Word second, Word millisecond);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& out);
bool TryEncodeTime(Word hour, Word minute, Word second, Word millisecond, TDateTime& out);

// Outside the years 1 to 9999 (or not a number) everything decodes as 0.
void DecodeDate(TDateTime value, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime value, Word& hour, Word& minute, Word& second, Word& millisecond);

bool IsLeapYear(Word year);
Word DaysInAMonth(Word year, Word month);

// 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime value);

TDateTime IncDay(TDateTime value, int days = 1);
TDateTime IncHour(TDateTime value, std::int64_t hours = 1);
TDateTime IncMinute(TDateTime value, std::int64_t minutes = 1);
TDateTime IncSecond(TDateTime value, std::int64_t seconds = 1);
TDateTime IncMilliSecond(TDateTime value, std::int64_t milliseconds = 1);

// Whole seconds / milliseconds between two moments, never negative.
std::int64_t SecondsBetween(TDateTime a, TDateTime b);
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b);

// The class library's date-time patterns: y yy yyyy, m mm mmm mmmm (m right after h is the minute),
// d dd ddd dddd ddddd dddddd, h hh, n nn, s ss, z zzz, AM/PM am/pm A/P a/p AMPM (12-hour clock),
// c, t, tt, '/' and ':' as the date and time separators, '...' and "..." literal text.
AnsiString FormatDateTime(std::string_view format, TDateTime value);

// On rtl::FormatSettings: DateToStr "dd/mm/yyyy", TimeToStr "hh:nn:ss", DateTimeToStr both
// with the time left out at midnight.
AnsiString DateTimeToStr(TDateTime value);
AnsiString DateToStr(TDateTime value);
AnsiString TimeToStr(TDateTime value);

// Texts on rtl::FormatSettings: a date "d/m/yyyy" (day and month of one or two digits, a year of
// up to four), a time "h:n[:s]" with an optional AM or PM in any case after blanks, or a date
// followed by a time; blanks around are allowed. A day or time that does not exist is refused;
// before 1899-12-30 the time counts forward from midnight as the date type has it. The Try forms
// leave `value` alone when they refuse the text; StrToDateTime raises EConvertError.
bool TryStrToDateTime(std::string_view text, TDateTime& value);
TDateTime StrToDateTime(std::string_view text);
// The time alone, in the form above.
bool TryStrToTime(std::string_view text, TDateTime& value);

namespace rtl {

struct DateTimeParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

DateTimeParts DecodeDateTime(TDateTime value);

// Local time of a POSIX instant, and back (false when the moment cannot be represented).
TDateTime UnixToDateTime(std::time_t seconds, long nanoseconds = 0);
bool DateTimeToUnix(TDateTime value, std::time_t& seconds);

}  // namespace rtl

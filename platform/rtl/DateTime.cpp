/*
 * Converts between TDateTime, a count of days from 1899-12-30 with the time as a fraction, and
 * calendar fields or Unix time. Encoding checks the fields and counts days through DaysFromCivil;
 * decoding checks the range, rounds to whole milliseconds in Split and goes back through
 * CivilFromDays. The Try functions report bad fields by returning false, while EncodeDate and
 * EncodeTime throw. The Unix conversions go through the C library's local time zone.
 */
#include "platform/rtl/DateTime.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr int kUnixEpochDay = 25569;  // 1970-01-01 as a TDateTime
// 0001-01-01 and 9999-12-31 as TDateTime days.
constexpr double kFirstDay = -693593;
// Exclusive upper end: the day after 9999-12-31, so every time on that last day is below it.
constexpr double kLastDay = 2958466;

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from 1 March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Days since 1 March: March 1 gives 2 / 5 = 0 and April 1 gives 155 / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01, era 4 gives 584388 and doe is 135080;
    // their sum is 719468, so the result is 0.
    return era * 146097 + std::int64_t(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The corrections take out leap days before dividing by 365. On the last day of an era, 146096
    // - 100 + 4 - 1 = 145999 gives year 399, where the last term keeps it from reaching 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February move back to the calendar year that DaysFromCivil took them out of.
    year = int(std::int64_t(yoe) + era * 400 + (month <= 2));
}

// The extra day at the lower end admits times on 0001-01-01, since -693593.5 means noon of that
// day.
bool InRange(TDateTime v) { return std::isfinite(v) && v > kFirstDay - 1 && v < kLastDay; }

// Whole milliseconds of a moment, as the class library splits it: the day is the truncated whole
// part and the time of day counts from midnight even for days before 1899-12-30.
void Split(TDateTime v, std::int64_t& day, std::int64_t& msOfDay)
{
    // Rounding before the split lets a time just short of midnight carry into the next day. For
    // -1.25, ms is -108000000, which gives day -1 and 21600000 ms, or 06:00 on 1899-12-29.
    const std::int64_t ms = std::llround(v * double(kMsPerDay));
    day = ms / kMsPerDay;
    msOfDay = std::llabs(ms % kMsPerDay);
}

std::int64_t TotalMs(TDateTime v) { return std::llround(v * double(kMsPerDay)); }

}  // namespace

bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

Word DaysInAMonth(Word year, Word month)
{
    static const Word kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Also keeps the table index within bounds.
    if (month < 1 || month > 12) return 0;
    return Word(kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0));
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& out)
{
    // On failure `out` is left as it was.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInAMonth(year, month)) {
        return false;
    }
    out = TDateTime(DaysFromCivil(year, month, day) + kUnixEpochDay);
    return true;
}

TDateTime EncodeDate(Word year, Word month, Word day)
{
    TDateTime out;
    if (!TryEncodeDate(year, month, day, out)) {
        throw EConvertError("Invalid argument to date encode");
    }
    return out;
}

bool TryEncodeTime(Word hour, Word minute, Word second, Word millisecond, TDateTime& out)
{
    if (hour > 23 || minute > 59 || second > 59 || millisecond > 999) return false;
    // 18:00 gives 64800000 / 86400000 = 0.75.
    out = double(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / double(kMsPerDay);
    return true;
}

TDateTime EncodeTime(Word hour, Word minute, Word second, Word millisecond)
{
    TDateTime out;
    if (!TryEncodeTime(hour, minute, second, millisecond, out)) {
        throw EConvertError("Invalid argument to time encode");
    }
    return out;
}

namespace rtl {

DateTimeParts DecodeDateTime(TDateTime value)
{
    DateTimeParts p;
    // An out-of-range or non-finite value yields default parts rather than an error.
    if (!InRange(value)) return p;
    std::int64_t day, ms;
    Split(value, day, ms);
    CivilFromDays(day - kUnixEpochDay, p.year, p.month, p.day);
    p.millisecond = int(ms % 1000);
    p.second = int(ms / 1000 % 60);
    p.minute = int(ms / 60000 % 60);
    p.hour = int(ms / 3600000);
    return p;
}

TDateTime UnixToDateTime(std::time_t seconds, long nanoseconds)
{
    std::tm tm{};
    if (!localtime_r(&seconds, &tm)) return 0;
    TDateTime date = 0;
    TryEncodeDate(Word(tm.tm_year + 1900), Word(tm.tm_mon + 1), Word(tm.tm_mday), date);
    const Word sec = Word(tm.tm_sec > 59 ? 59 : tm.tm_sec);  // a leap second reads as :59
    // Nanoseconds are cut, not rounded, to milliseconds. They must be below one second, or
    // EncodeTime throws.
    return date + EncodeTime(Word(tm.tm_hour), Word(tm.tm_min), sec, Word(nanoseconds / 1000000));
}

bool DateTimeToUnix(TDateTime value, std::time_t& seconds)
{
    if (!InRange(value)) return false;
    DateTimeParts p = DecodeDateTime(value);
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // Lets mktime work out whether daylight saving time applies at that local time.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // mktime returns -1 both on failure and for the second before the Unix epoch, so -1 is
    // accepted when the local year is 1969.
    if (t == std::time_t(-1) && p.year != 1969) return false;
    seconds = t;
    return true;
}

}  // namespace rtl

void DecodeDate(TDateTime value, Word& year, Word& month, Word& day)
{
    rtl::DateTimeParts p = rtl::DecodeDateTime(value);
    year = Word(p.year);
    month = Word(p.month);
    day = Word(p.day);
}

void DecodeTime(TDateTime value, Word& hour, Word& minute, Word& second, Word& millisecond)
{
    rtl::DateTimeParts p = rtl::DecodeDateTime(value);
    hour = Word(p.hour);
    minute = Word(p.minute);
    second = Word(p.second);
    millisecond = Word(p.millisecond);
}

// Returns 1 for Sunday to 7 for Saturday, or 0 out of range. The second + 7 keeps the remainder
// positive for days before 1899-12-30; day 46023 gives 4 + 1 = 5, a Thursday.
int DayOfWeek(TDateTime value)
{
    if (!InRange(value)) return 0;
    std::int64_t day, ms;
    Split(value, day, ms);
    // 1899-12-30 was a Saturday.
    return int(((day + 6) % 7 + 7) % 7) + 1;
}

TDateTime IncDay(TDateTime value, int days) { return value + days; }
TDateTime IncHour(TDateTime value, std::int64_t hours) { return value + double(hours) / 24.0; }
TDateTime IncMinute(TDateTime value, std::int64_t minutes)
{
    return value + double(minutes) / 1440.0;
}
TDateTime IncSecond(TDateTime value, std::int64_t seconds)
{
    return value + double(seconds) / 86400.0;
}
TDateTime IncMilliSecond(TDateTime value, std::int64_t milliseconds)
{
    return value + double(milliseconds) / double(kMsPerDay);
}

// Each moment is rounded to a millisecond before subtracting, so small floating-point errors in
// the fractions do not lose one.
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b)
{
    return std::llabs(TotalMs(a) - TotalMs(b));
}

// Drops the part of a second left over: 1999 ms counts as 1.
std::int64_t SecondsBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 1000; }

#pragma once
#include <array>
#include <string_view>

namespace rtl {

// The locale texts of the class library, fixed so that every file the program writes reads the
// same on every machine whatever the machine's own locale.
struct TFormatSettings {
    char DateSeparator;
    char TimeSeparator;
    char DecimalSeparator;
    char ThousandSeparator;
    std::string_view ShortDateFormat;
    std::string_view LongDateFormat;
    std::string_view ShortTimeFormat;
    std::string_view LongTimeFormat;
    std::string_view TimeAMString;
    std::string_view TimePMString;
    std::array<std::string_view, 12> ShortMonthNames;
    std::array<std::string_view, 12> LongMonthNames;
    std::array<std::string_view, 7> ShortDayNames;  // Sunday first, as DayOfWeek counts
    std::array<std::string_view, 7> LongDayNames;
};

inline constexpr TFormatSettings FormatSettings{
    '/',
    ':',
    '.',
    ',',
    "dd/mm/yyyy",
    "dd mmmm yyyy",
    "hh:nn",
    "hh:nn:ss",
    "AM",
    "PM",
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September",
     "October", "November", "December"},
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
};

}  // namespace rtl

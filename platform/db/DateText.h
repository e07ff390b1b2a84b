#pragma once
#include "platform/rtl/Types.h"

#include <optional>
#include <string_view>

// Date and time helpers private to the table engine (fixed texts: short date "dd/mm/yyyy",
// long time "hh:nn:ss"), kept here until the text-and-time layer offers the same.
namespace db::detail {

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);

AnsiString DateToText(TDateTime value);      // "dd/mm/yyyy"
AnsiString TimeToText(TDateTime value);      // "hh:nn:ss"
AnsiString DateTimeToText(TDateTime value);  // date, then the time unless it is midnight

// Reads "dd/mm/yyyy", "hh:nn[:ss]", either followed by the other, an optional AM/PM after the
// time, and the month-name form of `ParseMonthNameDate`.
std::optional<TDateTime> ParseDateTime(std::string_view text);

// The month-name form "dd-mmm-yyyy[ hh:nn[:ss][ AM|PM]]" with English month abbreviations in
// any case, as statements write their date literals.
std::optional<TDateTime> ParseMonthNameDate(std::string_view text);

}  // namespace db::detail

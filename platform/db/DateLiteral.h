#pragma once
#include "platform/rtl/Types.h"

#include <optional>
#include <string_view>

namespace db::detail {

// The month-name form "dd-mmm-yyyy[ hh:nn[:ss][ AM|PM]]" with English month abbreviations in
// any case, as statements write their date literals.
std::optional<TDateTime> ParseMonthNameDate(std::string_view text);

// A date-time as a field or a filter takes it in text: StrToDateTime's forms or the month-name
// form.
std::optional<TDateTime> ParseDateTime(std::string_view text);

}  // namespace db::detail

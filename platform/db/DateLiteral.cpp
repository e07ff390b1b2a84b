#include "platform/db/DateLiteral.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

namespace db::detail {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Up to `maxDigits` digits at `pos`; false when there is none.
bool Number(std::string_view s, size_t& pos, int maxDigits, int& out)
{
    const size_t start = pos;
    out = 0;
    while (pos < s.size() && pos - start < size_t(maxDigits) && IsDigit(s[pos])) {
        out = out * 10 + (s[pos++] - '0');
    }
    return pos > start;
}

bool Accept(std::string_view s, size_t& pos, char c)
{
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<TDateTime> ParseMonthNameDate(std::string_view text)
{
    size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos) return std::nullopt;
    int d = 0, y = 0;
    if (!Number(text, pos, 2, d) || !Accept(text, pos, '-')) return std::nullopt;
    const size_t wordStart = pos;
    while (pos < text.size() && IsLetter(text[pos])) ++pos;
    const std::string_view word = text.substr(wordStart, pos - wordStart);
    if (!Accept(text, pos, '-') || !Number(text, pos, 4, y)) return std::nullopt;
    int m = 0;
    for (int i = 0; i < 12; ++i) {
        if (SameText(word, rtl::FormatSettings.ShortMonthNames[size_t(i)])) m = i + 1;
    }
    TDateTime date = 0;
    if (m == 0 || !TryEncodeDate(Word(y), Word(m), Word(d), date)) return std::nullopt;
    const std::string_view rest = text.substr(pos);
    if (rest.find_first_not_of(' ') == std::string_view::npos) return date;
    TDateTime time = 0;
    if (!TryStrToTime(rest, time)) return std::nullopt;
    return date >= 0 ? date + time : date - time;
}

std::optional<TDateTime> ParseDateTime(std::string_view text)
{
    if (auto v = ParseMonthNameDate(text)) return v;
    TDateTime value = 0;
    if (TryStrToDateTime(text, value)) return value;
    return std::nullopt;
}

}  // namespace db::detail

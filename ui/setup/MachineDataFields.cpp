/*
 * Turns edit text into checked numbers and numbers into padded text; Check builds on ReadNumber
 * and adds the range verdict, with both limits inclusive.
 */
#include "ui/setup/MachineDataFields.h"

#include <cstdint>
#include <cstdio>

namespace mdfields {

std::optional<int> ReadNumber(const AnsiString& text)
{
    size_t i = 0, end = text.size();
    while (i < end && text[i] == ' ') ++i;
    while (end > i && text[end - 1] == ' ') --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Catches empty or blank text and a lone sign.
    if (i == end) return std::nullopt;
    int64_t value = 0;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Allows 2147483648 so that "-2147483648" can pass the final check, and stops long digit
        // strings before the 64-bit value could overflow.
        if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return int(value);
}

Checked Check(const AnsiString& text, int lo, int hi)
{
    const std::optional<int> n = ReadNumber(text);
    if (!n) return {Verdict::NotANumber, 0};
    if (*n < lo) return {Verdict::BelowMin, *n};
    if (*n > hi) return {Verdict::AboveMax, *n};
    return {Verdict::Ok, *n};
}

AnsiString Pad(int value, int width)
{
    // A minus sign counts towards the width: -5 at width 4 gives "-005".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

}  // namespace mdfields

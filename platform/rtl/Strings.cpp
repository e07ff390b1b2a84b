#include "platform/rtl/Strings.h"

#include "platform/rtl/Decimal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace rtl {

char UpperChar1252(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return char(u - 32);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return char(u - 32);
    switch (u) {
        case 0x9A:
            return char(0x8A);  // s caron
        case 0x9C:
            return char(0x8C);  // oe
        case 0x9E:
            return char(0x8E);  // z caron
        case 0xFF:
            return char(0x9F);  // y diaeresis
        default:
            return c;
    }
}

char LowerChar1252(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return char(u + 32);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return char(u + 32);
    switch (u) {
        case 0x8A:
            return char(0x9A);
        case 0x8C:
            return char(0x9C);
        case 0x8E:
            return char(0x9E);
        case 0x9F:
            return char(0xFF);
        default:
            return c;
    }
}

}  // namespace rtl

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

template <typename Fold>
int CompareFolded(std::string_view a, std::string_view b, Fold fold)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(fold(a[i]));
        unsigned char y = static_cast<unsigned char>(fold(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <typename Fold>
AnsiString Mapped(std::string_view s, Fold fold)
{
    AnsiString out(s);
    for (char& c : out) c = fold(c);
    return out;
}

[[noreturn]] void NotInteger(std::string_view text)
{
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

[[noreturn]] void NotFloat(std::string_view text)
{
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Parses the class library's integer text into [min, max].
bool ParseInteger(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t& out)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    std::string_view digits = text.substr(i);
    if (digits.empty()) return false;
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (ec != std::errc() || end != digits.data() + digits.size()) return false;
    if (negative) {
        if (magnitude > std::uint64_t(-(min + 1)) + 1) return false;
        out = magnitude == 0 ? 0 : -std::int64_t(magnitude - 1) - 1;
    } else if (base == 16 && magnitude > std::uint64_t(max)) {
        // Hexadecimal is a bit pattern: "$FFFFFFFF" is -1 for an int.
        if (magnitude > std::uint64_t(max) * 2 + 1) return false;
        out = std::int64_t(magnitude - std::uint64_t(max) - 1) + min;
    } else {
        if (magnitude > std::uint64_t(max)) return false;
        out = std::int64_t(magnitude);
    }
    return true;
}

bool ParseFloat(std::string_view text, double& out)
{
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    std::string_view t = text.substr(b, e - b);
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    // from_chars would also take "inf", "nan" and hexadecimal forms; the class library does not.
    if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.')) return false;
    for (char c : t) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' ||
              c == '+' || c == '-')) {
            return false;
        }
    }
    double v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return false;
    out = negative ? -v : v;
    return true;
}

}  // namespace

int StrToInt(std::string_view text)
{
    std::int64_t v;
    if (!ParseInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v)) {
        NotInteger(text);
    }
    return int(v);
}

std::int64_t StrToInt64(std::string_view text)
{
    std::int64_t v;
    if (!ParseInteger(text, std::numeric_limits<std::int64_t>::min(),
                      std::numeric_limits<std::int64_t>::max(), v)) {
        NotInteger(text);
    }
    return v;
}

bool TryStrToInt(std::string_view text, int& value)
{
    std::int64_t v;
    if (!ParseInteger(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v)) {
        return false;
    }
    value = int(v);
    return true;
}

int StrToIntDef(std::string_view text, int fallback)
{
    int v;
    return TryStrToInt(text, v) ? v : fallback;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback)
{
    std::int64_t v;
    return ParseInteger(text, std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max(), v)
               ? v
               : fallback;
}

double StrToFloat(std::string_view text)
{
    double v;
    if (!ParseFloat(text, v)) NotFloat(text);
    return v;
}

bool TryStrToFloat(std::string_view text, double& value) { return ParseFloat(text, value); }

double StrToFloatDef(std::string_view text, double fallback)
{
    double v;
    return ParseFloat(text, v) ? v : fallback;
}

AnsiString FloatToStr(double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    rtl::detail::Decimal d = rtl::detail::ToDecimal(value);
    if (d.digits.empty()) return "0";
    AnsiString out = d.negative ? "-" : "";
    const int n = int(d.digits.size());
    if (d.exponent > 15 || d.exponent < -3) {
        out += d.digits[0];
        if (n > 1) out += "." + d.digits.substr(1);
        int e = d.exponent - 1;
        out += e < 0 ? "E-" : "E";
        out += std::to_string(std::abs(e));
    } else if (d.exponent <= 0) {
        out += "0." + std::string(size_t(-d.exponent), '0') + d.digits;
    } else if (d.exponent >= n) {
        out += d.digits + std::string(size_t(d.exponent - n), '0');
    } else {
        out += d.digits.substr(0, size_t(d.exponent)) + "." + d.digits.substr(size_t(d.exponent));
    }
    return out;
}

AnsiString IntToHexBits(std::uint64_t bits, int digits)
{
    static const char kHex[] = "0123456789ABCDEF";
    AnsiString out;
    do {
        out.insert(out.begin(), kHex[bits & 15]);
        bits >>= 4;
    } while (bits != 0);
    if (int(out.size()) < digits) out.insert(0, size_t(digits) - out.size(), '0');
    return out;
}

AnsiString Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

AnsiString TrimLeft(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return AnsiString(s.substr(i));
}

AnsiString TrimRight(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    return AnsiString(s.substr(0, n));
}

AnsiString UpperCase(std::string_view s) { return Mapped(s, UpperAscii); }
AnsiString LowerCase(std::string_view s) { return Mapped(s, LowerAscii); }
AnsiString AnsiUpperCase(std::string_view s) { return Mapped(s, rtl::UpperChar1252); }
AnsiString AnsiLowerCase(std::string_view s) { return Mapped(s, rtl::LowerChar1252); }

int CompareText(std::string_view a, std::string_view b) { return CompareFolded(a, b, UpperAscii); }
bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareText(std::string_view a, std::string_view b)
{
    return CompareFolded(a, b, rtl::UpperChar1252);
}

bool AnsiSameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

AnsiString QuotedStr(std::string_view s) { return AnsiQuotedStr(s, '\''); }

AnsiString BackslashEscaped(std::string_view s)
{
    AnsiString out;
    out.reserve(s.size());
    for (const char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

AnsiString AnsiQuotedStr(std::string_view s, char quote)
{
    AnsiString out(1, quote);
    for (char c : s) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

int Pos(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

int PosEx(std::string_view sub, std::string_view s, int offset)
{
    if (sub.empty() || offset < 1 || size_t(offset) > s.size()) return 0;
    size_t at = s.find(sub, size_t(offset - 1));
    return at == std::string_view::npos ? 0 : int(at) + 1;
}

AnsiString SubString(std::string_view s, int index, int count)
{
    if (index < 1) index = 1;
    if (count < 1 || size_t(index) > s.size()) return AnsiString();
    return AnsiString(s.substr(size_t(index - 1), size_t(count)));
}

AnsiString StringReplace(std::string_view s, std::string_view from, std::string_view to,
                         TReplaceFlags flags)
{
    if (from.empty()) return AnsiString(s);
    const bool ignoreCase = flags.Contains(rfIgnoreCase);
    const std::string haystack = ignoreCase ? AnsiUpperCase(s) : std::string(s);
    const std::string needle = ignoreCase ? AnsiUpperCase(from) : std::string(from);
    AnsiString out;
    size_t at = 0;
    while (true) {
        size_t hit = haystack.find(needle, at);
        if (hit == std::string::npos) break;
        out.append(s.substr(at, hit - at));
        out.append(to);
        at = hit + needle.size();
        if (!flags.Contains(rfReplaceAll)) break;
    }
    out.append(s.substr(at));
    return out;
}

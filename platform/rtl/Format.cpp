/*
 * Expands a printf pattern over a list of tagged arguments. FormatArgs walks the pattern once,
 * copies plain text, and for a conversion reads flags, width, precision and length before it takes
 * the value, so a '*' consumes its argument ahead of the value it applies to. Cursor holds the
 * position in the argument list. The argument's kind is checked against the conversion letter
 * before formatting: text goes to PadText, finite %f values to FixedText, the rest to snprintf
 * with a spec rebuilt from the parsed parts. A mismatch ends in BadFormat, which throws, so the
 * partial output is lost.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Decimal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace rtl {
namespace {

[[noreturn]] void BadFormat(std::string_view pattern)
{
    throw EConvertError("Format '" + std::string(pattern) +
                        "' invalid or incompatible with argument");
}

// Calls snprintf twice: first without a buffer to measure, then to write. The extra byte holds the
// terminator and is cut off afterwards. The type of value must match the length modifier and
// letter in spec, because a variadic call does not convert it.
template <typename T>
std::string Printf(const std::string& spec, T value)
{
    int n = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (n < 0) return std::string();
    std::string out(size_t(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), spec.c_str(), value);
    out.resize(size_t(n));
    return out;
}

// Widths and precisions come from the program's own patterns; a silly one is a fault, not a
// reason to allocate gigabytes.
constexpr int kMaxWidth = 100000;

struct Cursor {
    std::string_view pattern;
    const FormatArg* args;
    std::size_t count;
    std::size_t next = 0;

    const FormatArg& Take()
    {
        if (next >= count) BadFormat(pattern);
        return args[next++];
    }

    int TakeInt()
    {
        const FormatArg& a = Take();
        if (a.kind() != FormatArg::Kind::Signed && a.kind() != FormatArg::Kind::Unsigned) {
            BadFormat(pattern);
        }
        std::int64_t v = a.asSigned();
        // The bound on both sides makes the cast to int lossless and lets the caller negate a
        // negative width without overflow.
        if (v > kMaxWidth || v < -kMaxWidth) BadFormat(pattern);
        return int(v);
    }
};

// Advances i past the digits. With no digit there it returns 0, so "%.f" means precision 0. The
// limit is tested after each digit, so v is at most 100000 before the next multiplication and
// cannot overflow an int.
int ReadNumber(std::string_view pattern, size_t& i)
{
    int v = 0;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
        v = v * 10 + (pattern[i++] - '0');
        if (v > kMaxWidth) BadFormat(pattern);
    }
    return v;
}

// Cuts first, then pads: "abcdef" with width 5 and precision 3 gives "  abc". A negative precision
// means no cut, and a width of -1 means no padding. Both count bytes.
std::string PadText(std::string_view text, int width, int precision, bool left)
{
    if (precision >= 0 && size_t(precision) < text.size()) text = text.substr(0, size_t(precision));
    std::string out(text);
    if (width > int(out.size())) {
        std::string pad(size_t(width) - out.size(), ' ');
        out = left ? out + pad : pad + out;
    }
    return out;
}

// "%f": the decimal value a person reads (15 significant digits), rounded half away from zero
// as FormatFloat rounds, so 0.125 shows 0.13 where printf's binary tie to even shows 0.12; then
// the pattern's sign, zero and width flags as printf applies them. A value that rounds to zero
// carries no minus sign.
std::string FixedText(double value, const std::string& flags, int width, int precision)
{
    const int decimals = precision < 0 ? 6 : precision;
    detail::Decimal d = detail::ToDecimal(value);
    detail::RoundToDecimals(d, decimals);
    const std::string& g = d.digits;
    std::string number;
    if (g.empty() || d.exponent <= 0) {
        number = "0";
    } else {
        // The exponent is the number of digits before the decimal point. Places past the stored
        // digits are filled with zeros, so digits "12" with exponent 4 give "1200".
        for (int k = 0; k < d.exponent; ++k) number += k < int(g.size()) ? g[size_t(k)] : '0';
    }
    if (decimals > 0 || flags.find('#') != std::string::npos) number += '.';
    for (int k = 0; k < decimals; ++k) {
        // For 0.05 the digits are "5" and the exponent is -1: the first decimal has index -1 and
        // prints 0, the second has index 0 and prints 5.
        const int at = d.exponent + k;
        number += at >= 0 && at < int(g.size()) ? g[size_t(at)] : '0';
    }
    const std::string sign = d.negative && !g.empty()               ? "-"
                             : flags.find('+') != std::string::npos ? "+"
                             : flags.find(' ') != std::string::npos ? " "
                                                                    : "";
    const size_t length = sign.size() + number.size();
    // Also catches the width of -1 that stands for none, so the unsigned subtraction below cannot
    // wrap.
    if (width <= int(length)) return sign + number;
    const std::string pad(size_t(width) - length, ' ');
    // '-' is tested before '0' because left alignment overrides zero padding. Zeros go between
    // sign and digits: -3.5 under "%08.2f" gives "-0003.50".
    if (flags.find('-') != std::string::npos) return sign + number + pad;
    if (flags.find('0') != std::string::npos) return sign + std::string(pad.size(), '0') + number;
    return pad + sign + number;
}

}  // namespace

AnsiString FormatArgs(std::string_view pattern, const FormatArg* args, std::size_t count)
{
    using Kind = FormatArg::Kind;
    Cursor cur{pattern, args, count};
    AnsiString out;
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i < pattern.size() && pattern[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::string flags;
        // strchr also finds the terminator of its list, so without the test for '\0' a zero byte
        // in the pattern would count as a flag.
        while (i < pattern.size() && std::strchr("-+ #0", pattern[i]) && pattern[i] != '\0') {
            flags += pattern[i++];
        }
        int width = -1;
        if (i < pattern.size() && pattern[i] == '*') {
            ++i;
            width = cur.TakeInt();
            // A negative '*' width means left alignment, as in printf: -5 becomes the flag '-' and
            // width 5.
            if (width < 0) {
                flags += '-';
                width = -width;
            }
        } else if (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
            width = ReadNumber(pattern, i);
        }
        int precision = -1;
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            if (i < pattern.size() && pattern[i] == '*') {
                ++i;
                // A negative value taken here stays negative and so counts as no precision given.
                precision = cur.TakeInt();
            } else {
                precision = ReadNumber(pattern, i);
            }
        }
        if (pattern.substr(i, 3) == "I64" || pattern.substr(i, 3) == "I32") {
            i += 3;
        } else {
            while (i < pattern.size() && std::strchr("hlLqjzt", pattern[i]) && pattern[i] != '\0') {
                ++i;
            }
        }
        // Reached when the pattern stops inside a conversion, as in "50%".
        if (i >= pattern.size()) BadFormat(pattern);
        const char conv = pattern[i++];
        // The pattern's length modifier is left out. The integer branches add "ll" to match the
        // 64-bit values they pass.
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec += "." + std::to_string(precision);

        const FormatArg& a = cur.Take();
        const bool integral = a.kind() == Kind::Signed || a.kind() == Kind::Unsigned;
        switch (conv) {
            case 'd':
            case 'i':
                if (!integral) BadFormat(pattern);
                // The argument's kind picks the signedness, so an unsigned 4000000000 under %d
                // prints as itself and not as a negative number.
                out += a.kind() == Kind::Signed
                           ? Printf(spec + "lld", (long long)a.asSigned())
                           : Printf(spec + "llu", (unsigned long long)a.asBits());
                break;
            case 'u':
            case 'x':
            case 'X':
            case 'o':
                if (!integral) BadFormat(pattern);
                // asBits masks to the argument's own size: a 32-bit -1 prints ffffffff, not
                // sixteen f's.
                out += Printf(spec + "ll" + conv, (unsigned long long)a.asBits());
                break;
            case 'c':
                if (!integral) BadFormat(pattern);
                out += Printf(spec + "c", int(static_cast<unsigned char>(a.asBits())));
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A': {
                // Integers are accepted and converted to double. The 0.0 after BadFormat only
                // gives the expression its type, since BadFormat does not return.
                double v = a.kind() == Kind::Float      ? a.asFloat()
                           : a.kind() == Kind::Signed   ? double(a.asSigned())
                           : a.kind() == Kind::Unsigned ? double(a.asBits())
                                                        : (BadFormat(pattern), 0.0);
                // Infinities and NaN have no decimal digits to lay out, so they go to snprintf.
                if ((conv == 'f' || conv == 'F') && std::isfinite(v)) {
                    out += FixedText(v, flags, width, precision);
                } else {
                    out += Printf(spec + conv, v);
                }
                break;
            }
            case 's':
                if (a.kind() != Kind::String) BadFormat(pattern);
                // Of the flags only '-' matters for text; "%05s" pads with spaces.
                out +=
                    PadText(a.asString(), width, precision, flags.find('-') != std::string::npos);
                break;
            case 'p':
                if (a.kind() != Kind::Pointer) BadFormat(pattern);
                out += Printf(spec + "p", a.asPointer());
                break;
            default:
                BadFormat(pattern);
        }
    }
    return out;
}

}  // namespace rtl

/*
 * Formats a number by a picture of digit placeholders. FormatFloat picks a section by the value's
 * sign, Scan counts its placeholders, Rounded cuts the decimal value to that many places, and
 * Renderer walks the section again to put digits in. The Renderer constructor settles how many
 * digits appear on each side of the point, so Render only has to place them. Scan and Render must
 * read quotes, points and exponents alike, or digits would land on the wrong placeholders.
 */
#include "platform/rtl/Decimal.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

using rtl::detail::Decimal;

// Index just past the quoted text starting at `i` (a quote character); the end if unterminated.
size_t SkipQuoted(std::string_view s, size_t i)
{
    // The missing quote needs its own result: npos + 1 would wrap to 0 and send the caller back to
    // the start.
    size_t close = s.find(s[i], i + 1);
    return close == std::string_view::npos ? s.size() : close + 1;
}

// An E counts only with a sign after it; otherwise it is literal text.
bool IsExponentAt(std::string_view s, size_t i)
{
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// A semicolon inside quotes does not split. The last push runs even for an empty remainder, so
// there is at least one section and sections[0] exists. Sections after the third are dropped. The
// results are views into `format`.
std::vector<std::string_view> SplitSections(std::string_view format)
{
    std::vector<std::string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i < format.size();) {
        if (format[i] == '\'' || format[i] == '"') {
            i = SkipQuoted(format, i);
        } else if (format[i] == ';') {
            sections.push_back(format.substr(start, i - start));
            start = ++i;
        } else {
            ++i;
        }
    }
    sections.push_back(format.substr(start));
    if (sections.size() > 3) sections.resize(3);
    return sections;
}

// What a section asks for, counted the way the class library counts its digit placeholders.
struct Layout {
    int intPlaces = 0;   // placeholders before the decimal point
    int fracPlaces = 0;  // placeholders after it
    int firstZero = -1;  // index (over all placeholders) of the first '0'
    int lastZero = -1;   // index of the last '0'
    // Set by a comma anywhere in the section outside quotes.
    bool thousands = false;
    bool scientific = false;
};

// "#,##0.00" gives intPlaces 4, fracPlaces 2, firstZero 3, lastZero 5 and thousands on.
Layout Scan(std::string_view section)
{
    Layout l;
    bool point = false;
    int index = 0;
    for (size_t i = 0; i < section.size();) {
        char c = section[i];
        if (c == '\'' || c == '"') {
            i = SkipQuoted(section, i);
            continue;
        }
        if (c == '0' || c == '#') {
            if (c == '0') {
                if (l.firstZero < 0) l.firstZero = index;
                l.lastZero = index;
            }
            ++index;
            ++(point ? l.fracPlaces : l.intPlaces);
        } else if (c == '.') {
            point = true;
        } else if (c == ',') {
            l.thousands = true;
        } else if (!l.scientific && IsExponentAt(section, i)) {
            l.scientific = true;
            // Zeros after the sign are exponent digits, not placeholders.
            i += 2;
            while (i < section.size() && section[i] == '0') ++i;
            continue;
        }
        ++i;
    }
    return l;
}

class Renderer {
public:
    Renderer(std::string_view section, const Layout& l, const Decimal& d) : s_(section), l_(l)
    {
        // From the first '0' up to the point each placeholder must show a digit, even a '#': "#0#"
        // needs two.
        const int minInt =
            l.firstZero >= 0 && l.firstZero < l.intPlaces ? l.intPlaces - l.firstZero : 0;
        // The same towards the right, up to the last '0': "0.0#" has lastZero 1 and intPlaces 1,
        // so one decimal is required.
        const int minFrac = l.lastZero >= l.intPlaces ? l.lastZero + 1 - l.intPlaces : 0;
        const std::string& digits = d.digits;
        int point = d.exponent;  // digits before the decimal point
        if (l.scientific) {
            // The mantissa fills the integer placeholders and the exponent takes up the
            // difference. 12345 under "0.00E+00" has digits 123 and exponent 5, so point is 1,
            // exponent_ is 4 and the text is 1.23E+04.
            point = l.intPlaces;
            exponent_ = digits.empty() ? 0 : d.exponent - l.intPlaces;
        }
        if (point > 0) {
            int available = std::min<int>(point, int(digits.size()));
            int_ =
                digits.substr(0, size_t(available)) + std::string(size_t(point - available), '0');
            frac_ = digits.substr(size_t(available));
        } else {
            // The zeros between the point and the first digit: "5" with point -1 becomes "05".
            frac_ = std::string(size_t(-point), '0') + digits;
        }
        // Leading zeros go first, and only the required ones come back. So 0.5 under "#.0" has no
        // integer digit and shows as .5.
        size_t lead = int_.find_first_not_of('0');
        int_.erase(0, lead == std::string::npos ? int_.size() : lead);
        if (int(int_.size()) < minInt) int_.insert(0, size_t(minInt) - int_.size(), '0');
        while (!frac_.empty() && frac_.back() == '0') frac_.pop_back();
        if (int(frac_.size()) < minFrac) frac_.append(size_t(minFrac) - frac_.size(), '0');
    }

    std::string Render(bool minus)
    {
        std::string out = minus ? "-" : "";
        bool point = false;
        bool exponentDone = false;
        int intSeen = 0, fracSeen = 0;
        for (size_t i = 0; i < s_.size();) {
            char c = s_[i];
            if (c == '\'' || c == '"') {
                size_t close = s_.find(c, i + 1);
                out.append(
                    s_.substr(i + 1, close == std::string_view::npos ? close : close - i - 1));
                i = close == std::string_view::npos ? s_.size() : close + 1;
                continue;
            }
            if ((c == '0' || c == '#') && !point) {
                if (intSeen == 0) {
                    // Digits beyond the placeholders are written at the first one, so large
                    // numbers are not cut: 12345 under "00'-'00" gives 123-45.
                    for (int p = int(int_.size()); p > l_.intPlaces; --p) EmitIntDigit(out, p);
                }
                int place = l_.intPlaces - intSeen++;
                // A place with no digit prints nothing. '0' and '#' can be treated alike here
                // because the constructor has already added the required zeros.
                if (place <= int(int_.size())) EmitIntDigit(out, place);
            } else if (c == '0' || c == '#') {
                if (fracSeen < int(frac_.size())) out += frac_[size_t(fracSeen)];
                ++fracSeen;
            } else if (c == '.') {
                if (!point) {
                    point = true;
                    // A section such as ".00" has no integer placeholder to trigger the digits, so
                    // they are written before the point: 12.5 gives 12.50.
                    if (l_.intPlaces == 0) {
                        for (int p = int(int_.size()); p > 0; --p) EmitIntDigit(out, p);
                    }
                    // Without decimals the point is dropped too, so 5 under "0.##" is just 5.
                    if (!frac_.empty()) out += rtl::FormatSettings.DecimalSeparator;
                }
            } else if (c == ',') {
                // Thousands are placed by digit position, not where the comma stands.
            } else if (l_.scientific && !exponentDone && IsExponentAt(s_, i)) {
                exponentDone = true;
                out += c;
                // A negative exponent shows its sign in both forms, a positive one only with "E+".
                if (exponent_ < 0) {
                    out += '-';
                } else if (s_[i + 1] == '+') {
                    out += '+';
                }
                i += 2;
                size_t zeros = 0;
                while (i < s_.size() && s_[i] == '0') ++zeros, ++i;
                std::string e = std::to_string(std::abs(exponent_));
                // The zeros set a minimum width of at most four; a longer exponent is not cut.
                zeros = std::min<size_t>(zeros, 4);
                if (e.size() < zeros) e.insert(0, zeros - e.size(), '0');
                out += e;
                continue;
            } else {
                out += c;
            }
            ++i;
        }
        return out;
    }

private:
    // `place` counts from the right, 1 being the units, and must lie between 1 and the length of
    // int_. A separator follows a digit that has a multiple of three digits after it: in 1234 the
    // 1 is at place 4, so it is followed by one.
    void EmitIntDigit(std::string& out, int place)
    {
        out += int_[int_.size() - size_t(place)];
        if (l_.thousands && place > 1 && (place - 1) % 3 == 0) {
            out += rtl::FormatSettings.ThousandSeparator;
        }
    }

    std::string_view s_;
    // A reference, so the caller's Layout must live until Render has finished.
    const Layout& l_;
    std::string int_;
    std::string frac_;
    int exponent_ = 0;
};

Decimal Rounded(double value, const Layout& l)
{
    Decimal d = rtl::detail::ToDecimal(value);
    if (l.scientific) {
        // Scientific form rounds to as many significant digits as there are placeholders, and to
        // one if the section has none.
        rtl::detail::RoundToSignificant(d, std::max(1, l.intPlaces + l.fracPlaces));
    } else {
        rtl::detail::RoundToDecimals(d, l.fracPlaces);
    }
    return d;
}

}  // namespace

AnsiString FormatFloat(std::string_view format, double value)
{
    if (format.empty() || !std::isfinite(value)) return FloatToStr(value);
    const std::vector<std::string_view> sections = SplitSections(format);
    // Returns the section and whether it is the one asked for. A missing or empty section falls
    // back to the first.
    auto pick = [&](size_t n) -> std::pair<std::string_view, bool> {
        if (n < sections.size() && !sections[n].empty()) return {sections[n], true};
        return {sections[0], n == 0};
    };
    size_t wanted = value > 0 ? 0 : value < 0 ? 1 : 2;
    auto [section, own] = pick(wanted);
    Layout layout = Scan(section);
    Decimal d = Rounded(value, layout);
    if (d.digits.empty() && wanted != 2) {
        // Rounded away to nothing: shown as zero, through the zero section when there is one.
        wanted = 2;
        // -0.001 under "0.00" has no digits left after rounding. Switching to the zero case here
        // keeps the minus off below. The layout is scanned again because the new section may have
        // other placeholders.
        std::tie(section, own) = pick(2);
        layout = Scan(section);
        d = Rounded(0.0, layout);
    }
    // A section of its own carries its own sign marks: -5 gives (5) under "0;(0)" but -5 under
    // "0".
    const bool minus = wanted == 1 && !own;
    return Renderer(section, layout, d).Render(minus);
}

/*
 * Renders a date and time by walking a pattern of letter runs. FormatDateTime builds one Writer,
 * which decodes the value once, lets Append add text to the shared buffer and then takes the
 * result. Append calls itself for the tokens that stand for a whole settings pattern (c, t, ddddd
 * and longer), with a level that bounds the nesting. The three short functions at the end are
 * fixed patterns over the same path.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <cctype>
#include <string>

namespace {

// `word` must be upper case, since only `s` is converted. `at` must not exceed the size of `s`, or
// the unsigned subtraction would wrap.
bool StartsWithNoCase(std::string_view s, size_t at, std::string_view word)
{
    if (s.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(s[at + i])) != word[i]) return false;
    }
    return true;
}

class Writer {
public:
    explicit Writer(TDateTime v) : p_(rtl::DecodeDateTime(v)), dayOfWeek_(DayOfWeek(v)) {}

    // Moves the text out, so it is the last call on a Writer.
    std::string Take() { return std::move(out_); }

    // `level` limits the nesting of the settings' own patterns (c, ddddd, t).
    void Append(std::string_view f, int level)
    {
        // The outer pattern is level 0, so two nested levels are written and a deeper one adds
        // nothing. This ends the recursion if a settings pattern refers to itself.
        if (level > 2) return;
        const rtl::TFormatSettings& fs = rtl::FormatSettings;
        char last = ' ';
        size_t i = 0;
        while (i < f.size()) {
            const char starter = f[i];
            char token = char(std::toupper(static_cast<unsigned char>(starter)));
            const bool letter = token >= 'A' && token <= 'Z';
            if (letter) {
                // An M whose preceding letter token is H means minutes. The N is what gets
                // remembered, so in "hh:mm mm" the first mm is minutes and the second the month.
                // Separators and quoted text leave `last` alone, which is why the colon does not
                // break the link.
                if (token == 'M' && last == 'H') token = 'N';
                last = token;
            }
            const size_t begin = i++;
            // Consumes the rest of the run and returns its length. It compares with the letter as
            // written, so "Yy" is two tokens. A case that needs the position after the run must
            // call it first.
            auto count = [&]() {
                while (i < f.size() && f[i] == starter) ++i;
                return int(i - begin);
            };
            switch (letter ? token : starter) {
                case 'Y':
                    // One or two letters give two digits (2005 as 05), three or more give at least
                    // four.
                    if (count() <= 2) {
                        Number(p_.year % 100, 2);
                    } else {
                        Number(p_.year, 4);
                    }
                    break;
                case 'M': {
                    int n = count();
                    // One letter gives 3, two give 03, three give Mar and four or more give March.
                    if (n <= 2) {
                        Number(p_.month, n);
                    } else if (p_.month >= 1) {
                        out_ +=
                            (n == 3 ? fs.ShortMonthNames : fs.LongMonthNames)[size_t(p_.month - 1)];
                    }
                    break;
                }
                case 'D': {
                    int n = count();
                    if (n <= 2) {
                        Number(p_.day, n);
                    } else if (n <= 4) {
                        // DayOfWeek counts from 1 for Sunday and the name arrays from 0. The test
                        // keeps a zero from becoming a huge index.
                        if (dayOfWeek_ >= 1) {
                            out_ += (n == 3 ? fs.ShortDayNames
                                            : fs.LongDayNames)[size_t(dayOfWeek_ - 1)];
                        }
                    } else {
                        Append(n == 5 ? fs.ShortDateFormat : fs.LongDateFormat, level + 1);
                    }
                    break;
                }
                case 'H': {
                    int n = count();
                    int h = p_.hour;
                    // The count above has moved i past this run; otherwise the search would stop
                    // at the hour's own letters. Hour 0 shows as 12, 12 stays and 15 becomes 3.
                    if (TwelveHourAhead(f, i)) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
                    Number(h, n > 2 ? 2 : n);
                    break;
                }
                case 'N': {
                    int n = count();
                    Number(p_.minute, n > 2 ? 2 : n);
                    break;
                }
                case 'S': {
                    int n = count();
                    Number(p_.second, n > 2 ? 2 : n);
                    break;
                }
                case 'Z':
                    // 7 milliseconds show as 7 for "z" and as 007 for "zz" or longer.
                    Number(p_.millisecond, count() > 1 ? 3 : 1);
                    break;
                case 'T':
                    Append(count() == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, level + 1);
                    break;
                case 'C':
                    // Called only to swallow the run, so "cc" writes the date and time once.
                    count();
                    Append(fs.ShortDateFormat, level + 1);
                    // At exactly midnight only the date is written; milliseconds alone do not
                    // bring the time back.
                    if (p_.hour || p_.minute || p_.second) {
                        out_ += ' ';
                        Append(fs.LongTimeFormat, level + 1);
                    }
                    break;
                case 'A':
                    // Passes `begin` because i is already past the 'a', and takes back the index
                    // where the walk continues.
                    i = Meridiem(f, begin);
                    break;
                case '/':
                    out_ += fs.DateSeparator;
                    break;
                case ':':
                    out_ += fs.TimeSeparator;
                    break;
                case '\'':
                case '"': {
                    // Only the same quote character closes the text, so the other kind can stand
                    // inside it. Unterminated text runs to the end of the pattern.
                    size_t close = f.find(starter, i);
                    if (close == std::string_view::npos) close = f.size();
                    out_.append(f.substr(i, close - i));
                    i = close < f.size() ? close + 1 : close;
                    break;
                }
                default:
                    out_ += starter;
            }
        }
    }

private:
    // `digits` is a minimum: day 5 under "dd" is padded to 05, while day 15 under "d" keeps both
    // digits.
    void Number(int v, int digits)
    {
        std::string s = std::to_string(v);
        if (int(s.size()) < digits) out_.append(size_t(digits) - s.size(), '0');
        out_ += s;
    }

    // Whether an hour is shown on the 12-hour clock: an AM/PM marker follows before the next hour
    // (the first unquoted 'a' decides).
    static bool TwelveHourAhead(std::string_view f, size_t i)
    {
        bool quoted = false;
        for (; i < f.size(); ++i) {
            char c = f[i];
            if (c == '\'' || c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == 'a' || c == 'A')) {
                // An 'a' that starts a day name also decides, so the hour in "hh aaa am/pm" stays
                // on the 24-hour clock.
                return StartsWithNoCase(f, i, "AM/PM") || StartsWithNoCase(f, i, "A/P") ||
                       StartsWithNoCase(f, i, "AMPM");
            } else if (!quoted && (c == 'h' || c == 'H')) {
                // A marker belongs to the nearest hour before it: in "h h am/pm" only the second
                // hour is on the 12-hour clock.
                return false;
            }
        }
        return false;
    }

    // Writes the marker at `at` and returns the index after it. "AM/PM" and "A/P" keep the
    // pattern's letter case; "AMPM" uses the settings' texts.
    size_t Meridiem(std::string_view f, size_t at)
    {
        const bool pm = p_.hour >= 12;
        const rtl::TFormatSettings& fs = rtl::FormatSettings;
        if (StartsWithNoCase(f, at, "AM/PM")) {
            // Offset 3 is the second half of the marker, so "am/pm" gives "pm" from noon on.
            out_.append(f.substr(at + (pm ? 3 : 0), 2));
            return at + 5;
        }
        if (StartsWithNoCase(f, at, "A/P")) {
            out_ += f[at + (pm ? 2 : 0)];
            return at + 3;
        }
        if (StartsWithNoCase(f, at, "AMPM")) {
            out_ += pm ? fs.TimePMString : fs.TimeAMString;
            return at + 4;
        }
        // "AAA" also matches the start of "AAAA", so the longer form is tested separately to
        // choose the name and the number of letters consumed.
        if (StartsWithNoCase(f, at, "AAAA") || StartsWithNoCase(f, at, "AAA")) {
            const bool longName = StartsWithNoCase(f, at, "AAAA");
            if (dayOfWeek_ >= 1) {
                out_ += (longName ? fs.LongDayNames : fs.ShortDayNames)[size_t(dayOfWeek_ - 1)];
            }
            return at + (longName ? 4 : 3);
        }
        // An 'a' that starts no marker is plain text. Returning at + 1 keeps the walk in Append
        // moving.
        out_ += f[at];
        return at + 1;
    }

    rtl::DateTimeParts p_;
    int dayOfWeek_;
    std::string out_;
};

}  // namespace

AnsiString FormatDateTime(std::string_view format, TDateTime value)
{
    Writer w(value);
    // An empty pattern is treated as "c".
    w.Append(format.empty() ? std::string_view("c") : format, 0);
    return w.Take();
}

AnsiString DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }
AnsiString DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }
AnsiString TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }

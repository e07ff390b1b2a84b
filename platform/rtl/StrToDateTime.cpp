#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

namespace {

class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}

    void SkipBlanks()
    {
        while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    }
    bool AtEnd() const { return pos_ >= s_.size(); }
    bool Accept(char c)
    {
        if (pos_ >= s_.size() || s_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    // Up to `maxDigits` decimal digits; false when there is none.
    bool Number(int& out, int maxDigits)
    {
        int n = 0, v = 0;
        while (pos_ < s_.size() && n < maxDigits && s_[pos_] >= '0' && s_[pos_] <= '9') {
            v = v * 10 + (s_[pos_++] - '0');
            ++n;
        }
        out = v;
        return n > 0;
    }
    // A run of ASCII letters.
    std::string_view Word()
    {
        const size_t start = pos_;
        while (pos_ < s_.size() && ((s_[pos_] | 0x20) >= 'a' && (s_[pos_] | 0x20) <= 'z')) ++pos_;
        return s_.substr(start, pos_ - start);
    }
    size_t Pos() const { return pos_; }
    void Seek(size_t p) { pos_ = p; }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

// "h:n[:s]" and an optional AM/PM marker at the scanner's position.
bool ReadTime(Scanner& sc, TDateTime& out)
{
    const rtl::TFormatSettings& fs = rtl::FormatSettings;
    int h = 0, n = 0, s = 0;
    if (!sc.Number(h, 2) || !sc.Accept(fs.TimeSeparator) || !sc.Number(n, 2)) return false;
    if (sc.Accept(fs.TimeSeparator) && !sc.Number(s, 2)) return false;
    sc.SkipBlanks();
    const size_t mark = sc.Pos();
    const std::string_view word = sc.Word();
    const bool am = SameText(word, fs.TimeAMString), pm = SameText(word, fs.TimePMString);
    if (am || pm) {
        if (h < 1 || h > 12) return false;
        if (am && h == 12) h = 0;
        if (pm && h != 12) h += 12;
    } else {
        sc.Seek(mark);
    }
    return TryEncodeTime(Word(h), Word(n), Word(s), 0, out);
}

// `out` is set only when the time ends the text.
bool ReadTimeToEnd(Scanner& sc, TDateTime& out)
{
    TDateTime time = 0;
    if (!ReadTime(sc, time)) return false;
    sc.SkipBlanks();
    if (!sc.AtEnd()) return false;
    out = time;
    return true;
}

}  // namespace

bool TryStrToTime(std::string_view text, TDateTime& value)
{
    Scanner sc(text);
    sc.SkipBlanks();
    return ReadTimeToEnd(sc, value);
}

bool TryStrToDateTime(std::string_view text, TDateTime& value)
{
    const char sep = rtl::FormatSettings.DateSeparator;
    Scanner sc(text);
    sc.SkipBlanks();
    const size_t start = sc.Pos();
    // Day first, as the short date format "dd/mm/yyyy" has it.
    int d = 0, m = 0, y = 0;
    if (!(sc.Number(d, 2) && sc.Accept(sep) && sc.Number(m, 2) && sc.Accept(sep) &&
          sc.Number(y, 4))) {
        sc.Seek(start);
        return ReadTimeToEnd(sc, value);
    }
    TDateTime date = 0;
    if (!TryEncodeDate(Word(y), Word(m), Word(d), date)) return false;
    sc.SkipBlanks();
    TDateTime time = 0;
    if (!sc.AtEnd() && !ReadTimeToEnd(sc, time)) return false;
    value = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime StrToDateTime(std::string_view text)
{
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value)) {
        throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
    }
    return value;
}

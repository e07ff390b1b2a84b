#include "platform/db/DateText.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace db::detail {
namespace {

constexpr int64_t kMsPerDay = 86400000;
// Days from 1970-01-01 to 1899-12-30.
constexpr int64_t kEpochShift = 25569;

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Whole days and milliseconds of the day; the fraction counts from midnight also before 1899,
// as the date type defines it.
void Split(TDateTime value, int64_t& days, int64_t& ms)
{
    double whole = std::trunc(value);
    ms = std::llround(std::fabs(value - whole) * kMsPerDay);
    days = static_cast<int64_t>(whole);
    if (ms >= kMsPerDay) ms = kMsPerDay - 1;
}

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
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool Number(int& out, int maxDigits)
    {
        int n = 0, v = 0;
        while (pos_ < s_.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
            v = v * 10 + (s_[pos_++] - '0');
            ++n;
        }
        out = v;
        return n > 0;
    }
    bool Word(std::string& out)
    {
        size_t start = pos_;
        while (pos_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        out.assign(s_.substr(start, pos_ - start));
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return pos_ > start;
    }
    size_t pos() const { return pos_; }
    void seek(size_t p) { pos_ = p; }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

bool ValidDate(int y, int m, int d)
{
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// "hh:nn[:ss][ AM|PM]" at the scanner's position.
bool ReadTime(Scanner& sc, double& out)
{
    int h = 0, n = 0, s = 0;
    if (!sc.Number(h, 2) || !sc.Accept(':') || !sc.Number(n, 2)) return false;
    if (sc.Accept(':') && !sc.Number(s, 2)) return false;
    sc.SkipBlanks();
    size_t mark = sc.pos();
    std::string word;
    if (sc.Word(word)) {
        if (word != "AM" && word != "PM") {
            sc.seek(mark);
        } else {
            if (h < 1 || h > 12) return false;
            if (word == "AM" && h == 12) h = 0;
            if (word == "PM" && h != 12) h += 12;
        }
    }
    if (h > 23 || n > 59 || s > 59) return false;
    out = EncodeTime(h, n, s, 0);
    return true;
}

std::optional<TDateTime> FinishDate(Scanner& sc, int y, int m, int d)
{
    if (!ValidDate(y, m, d)) return std::nullopt;
    double value = EncodeDate(y, m, d);
    sc.SkipBlanks();
    if (sc.AtEnd()) return value;
    double time = 0;
    if (!ReadTime(sc, time)) return std::nullopt;
    sc.SkipBlanks();
    if (!sc.AtEnd()) return std::nullopt;
    return value >= 0 ? value + time : value - time;
}

}  // namespace

TDateTime EncodeDate(int year, int month, int day)
{
    return static_cast<double>(DaysFromCivil(year, month, day) + kEpochShift);
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsPerDay;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    int64_t days, ms;
    Split(value, days, ms);
    CivilFromDays(days - kEpochShift, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec)
{
    int64_t days, ms;
    Split(value, days, ms);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

AnsiString DateToText(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
    return buf;
}

AnsiString TimeToText(TDateTime value)
{
    int h, n, s, ms;
    DecodeTime(value, h, n, s, ms);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, n, s);
    return buf;
}

AnsiString DateTimeToText(TDateTime value)
{
    int64_t days, ms;
    Split(value, days, ms);
    if (ms == 0) return DateToText(value);
    return DateToText(value) + " " + TimeToText(value);
}

std::optional<TDateTime> ParseMonthNameDate(std::string_view text)
{
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    Scanner sc(text);
    sc.SkipBlanks();
    int d = 0, y = 0;
    std::string word;
    if (!sc.Number(d, 2) || !sc.Accept('-') || !sc.Word(word) || !sc.Accept('-') ||
        !sc.Number(y, 4)) {
        return std::nullopt;
    }
    int m = 0;
    for (int i = 0; i < 12; ++i) {
        if (word == kMonths[i]) m = i + 1;
    }
    if (m == 0) return std::nullopt;
    return FinishDate(sc, y, m, d);
}

std::optional<TDateTime> ParseDateTime(std::string_view text)
{
    if (auto v = ParseMonthNameDate(text)) return v;
    Scanner sc(text);
    sc.SkipBlanks();
    size_t start = sc.pos();
    int d = 0, m = 0, y = 0;
    if (sc.Number(d, 2) && sc.Accept('/') && sc.Number(m, 2) && sc.Accept('/') &&
        sc.Number(y, 4)) {
        return FinishDate(sc, y, m, d);
    }
    sc.seek(start);
    double time = 0;
    if (!ReadTime(sc, time)) return std::nullopt;
    sc.SkipBlanks();
    if (!sc.AtEnd()) return std::nullopt;
    return time;
}

}  // namespace db::detail

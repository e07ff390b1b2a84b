#include "platform/vcl/ComCtrls.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Convert.h"

#include <QDateTimeEdit>

#include <cmath>

namespace vcl {
namespace {

QDateTime ToQDateTime(TDateTime value)
{
    const rtl::DateTimeParts p = rtl::DecodeDateTime(value);
    return QDateTime(QDate(p.year, p.month, p.day),
                     QTime(p.hour, p.minute, p.second, p.millisecond));
}

TDateTime FromQDateTime(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    TDateTime date = 0, time = 0;
    TryEncodeDate(Word(d.year()), Word(d.month()), Word(d.day()), date);
    TryEncodeTime(Word(t.hour()), Word(t.minute()), Word(t.second()), Word(t.msec()), time);
    return date + time;
}

bool IsPatternLetter(char c)
{
    return c == 'd' || c == 'M' || c == 'y' || c == 'h' || c == 'H' || c == 'm' || c == 's' ||
           c == 't';
}

}  // namespace

TDateTimePicker::TDateTimePicker(TComponent* owner)
    : TWinControl(owner, new QDateTimeEdit, clWindow)
{
    // The platform picker's range.
    Edit()->setDateTimeRange(QDateTime(QDate(1752, 9, 14), QTime(0, 0)),
                             QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
    Edit()->setDateTime(ToQDateTime(::Now()));
    ApplyFormat();
    Widget()->resize(186, 24);
    QObject::connect(Edit(), &QDateTimeEdit::dateTimeChanged, Widget(), [this] {
        if (!quiet_) Fire(OnChange);
    });
    AutoParent();
}

QDateTimeEdit* TDateTimePicker::Edit() const { return static_cast<QDateTimeEdit*>(Widget()); }

TDateTime TDateTimePicker::DateTime() const
{
    return Edit() ? FromQDateTime(Edit()->dateTime()) : 0;
}

void TDateTimePicker::setDateTime(TDateTime value)
{
    if (!Edit() || !std::isfinite(value)) return;
    quiet_ = true;
    Edit()->setDateTime(ToQDateTime(value));
    quiet_ = false;
}

TDateTime TDateTimePicker::Date() const { return std::floor(DateTime()); }

void TDateTimePicker::setDate(TDateTime value)
{
    if (!std::isfinite(value)) return;
    setDateTime(std::floor(value) + Time());
}

TDateTime TDateTimePicker::Time() const
{
    const TDateTime v = DateTime();
    return v - std::floor(v);
}

void TDateTimePicker::setTime(TDateTime value)
{
    if (!std::isfinite(value)) return;
    setDateTime(Date() + (value - std::floor(value)));
}

void TDateTimePicker::setKind(TDateTimeKind kind)
{
    kind_ = kind;
    ApplyFormat();
}

void TDateTimePicker::setFormat(const AnsiString& format)
{
    format_ = format;
    ApplyFormat();
}

void TDateTimePicker::setDateFormat(TDTDateFormat format)
{
    dateFormat_ = format;
    ApplyFormat();
}

void TDateTimePicker::ApplyFormat()
{
    if (!Edit()) return;
    AnsiString pattern = format_;
    if (pattern.empty()) {
        pattern = kind_ == dtkTime        ? "HH:mm:ss"
                  : dateFormat_ == dfLong ? "dd MMMM yyyy"
                                          : "dd/MM/yyyy";
    }
    quiet_ = true;
    Edit()->setDisplayFormat(ToQ(QtFormatOf(pattern)));
    Edit()->setCalendarPopup(kind_ == dtkDate);
    quiet_ = false;
}

AnsiString TDateTimePicker::QtFormatOf(const AnsiString& format)
{
    AnsiString out;
    AnsiString letters;  // letters the picker shows as they are but Qt would read as fields
    auto flush = [&] {
        if (letters.empty()) return;
        out += '\'' + letters + '\'';
        letters.clear();
    };
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '\'') {
            // Quoted text, '' being a quote, is the same in both.
            flush();
            const size_t end = format.find('\'', i + 1);
            const size_t stop = end == AnsiString::npos ? format.size() : end + 1;
            out.append(format, i, stop - i);
            if (end == AnsiString::npos) out += '\'';
            i = stop;
            continue;
        }
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        i += run;
        if (!IsPatternLetter(c) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            letters.append(run, c);
            continue;
        }
        flush();
        if (c == 'y') {
            out += run >= 3 ? "yyyy" : "yy";
        } else if (c == 't') {
            out += "AP";
        } else if (IsPatternLetter(c)) {
            out.append(std::min<size_t>(run, c == 'd' || c == 'M' ? 4 : 2), c);
        } else {
            out.append(run, c);
        }
    }
    flush();
    return out;
}

}  // namespace vcl

/*
 * Turns setup changes into audit text and checks the edit fields behind them. The builders make an
 * Item per audited value; Lines sorts the items, drops those that Differs finds unchanged and has
 * Line put the rest into their patterns through Fill. Side lines are not part of that path: a
 * caller asks SideLine for them separately. The remaining functions convert or test edit texts,
 * some by throwing EConvertError and some by returning a result.
 */
#include "ui/setup/SetupAudit.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace setupaudit {

namespace {

// Text from operators and captions goes into one audit line.
AnsiString OneLine(AnsiString text)
{
    // A break is replaced in place by a space, so "A\r\nB" becomes "A", two spaces and "B"; a
    // caption of two lines cannot split the audit line.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

}  // namespace

// The numbers are kept twice: as texts for the line and as values for Differs.
Item Number(int order, const char* pattern, AnsiString item, long long before, long long after)
{
    return {order,
            pattern,
            std::move(item),
            AnsiString(std::to_string(before)),
            AnsiString(std::to_string(after)),
            Compare::Value,
            before,
            after};
}

Item Switch(int order, const char* pattern, AnsiString item, bool before, bool after)
{
    return Number(order, pattern, std::move(item), before ? 1 : 0, after ? 1 : 0);
}

Item Text(int order, const char* pattern, AnsiString item, AnsiString before, AnsiString after)
{
    return {order, pattern, std::move(item), std::move(before), std::move(after), Compare::Text};
}

// Starts as a text item and is switched to comparison by value, so two choices with the same
// caption but different indices still count as a change.
Item Shown(int order, const char* pattern, AnsiString item, AnsiString before, AnsiString after,
           long long beforeValue, long long afterValue)
{
    Item i = Text(order, pattern, std::move(item), std::move(before), std::move(after));
    i.compare = Compare::Value;
    i.beforeValue = beforeValue;
    i.afterValue = afterValue;
    return i;
}

Item Labelled(int order, const char* pattern, AnsiString item, AnsiString beforeLabel,
              AnsiString afterLabel, long long before, long long after)
{
    Item i = Number(order, pattern, std::move(item), before, after);
    i.labelled = true;
    i.beforeLabel = std::move(beforeLabel);
    i.afterLabel = std::move(afterLabel);
    return i;
}

bool Differs(const Item& item)
{
    // A changed label is enough, even with equal values; without one the item is judged like an
    // unlabelled one.
    if (item.labelled && item.beforeLabel != item.afterLabel) return true;
    return item.compare == Compare::Text ? item.before != item.after
                                         : item.beforeValue != item.afterValue;
}

// Copies the pattern and replaces %s and %d alike with the next text: "%s=%d%%" with "Speed" and
// "5" gives "Speed=5%".
AnsiString Fill(const char* pattern, const std::vector<AnsiString>& values)
{
    AnsiString out;
    size_t next = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // At a percent sign ending the pattern this reads the terminating zero, which falls to the
        // last branch and leaves the sign as it is.
        const char kind = p[1];
        if (kind == '%') {
            out += '%';
            ++p;
        } else if (kind == 's' || kind == 'd') {
            // A slot without a value becomes empty, and surplus values are ignored.
            if (next < values.size()) out += values[next];
            ++next;
            ++p;
        } else {
            // Just the sign is written and the next character is copied in the following round, so
            // "%5d" stays "%5d" and uses up no value.
            out += '%';
        }
    }
    return out;
}

std::vector<Item> Sorted(std::vector<Item> items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.order < b.order; });
    return items;
}

AnsiString Line(const Item& i, const AnsiString& stamp, const AnsiString& staff,
                const AnsiString& op)
{
    // The order of this list must match the slots of the pattern, since Fill goes by position; the
    // labels stand before the values.
    if (i.labelled)
        return Fill(i.pattern, {stamp, OneLine(staff), OneLine(op), OneLine(i.item),
                                OneLine(i.beforeLabel), OneLine(i.afterLabel), i.before, i.after});
    return Fill(i.pattern, {stamp, OneLine(staff), OneLine(op), OneLine(i.item), OneLine(i.before),
                            OneLine(i.after)});
}

AnsiString SideLine(const Item& i, const AnsiString& staff, const AnsiString& op)
{
    // Empty means the item has no side line. Whether the item changed is not tested here.
    if (!i.sidePattern) return {};
    return Fill(i.sidePattern, {OneLine(staff), OneLine(op), OneLine(i.item), OneLine(i.before),
                                OneLine(i.after)});
}

std::vector<AnsiString> Lines(std::vector<Item> items, const AnsiString& stamp,
                              const AnsiString& staff, const AnsiString& op)
{
    std::vector<AnsiString> lines;
    for (const Item& i : Sorted(std::move(items)))
        if (Differs(i)) lines.push_back(Line(i, stamp, staff, op));
    return lines;
}

AnsiString Stamp()
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    const TDateTime now = Now();
    return DateToStr(now) + ", " + TimeToStr(now);
}

int ToInt(const AnsiString& text, const AnsiString& field)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value (" + field + ")");
    return value;
}

// Both limits are allowed values. A text that is no number already raises the error in ToInt,
// before the range is looked at.
int ToIntIn(const AnsiString& text, const AnsiString& field, int lo, int hi)
{
    const int value = ToInt(text, field);
    if (value < lo || value > hi)
        throw EConvertError("'" + text + "' is outside " + std::to_string(lo) + " to " +
                            std::to_string(hi) + " (" + field + ")");
    return value;
}

bool IsDecimalIn(const AnsiString& text, int lo, int hi)
{
    // Nine digits reach at most 999999999, which fits an int, so stoi below cannot overflow.
    // Leading zeros count towards the length: "0080" is read as 80, but ten digits are refused
    // whatever their value.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int v = std::stoi(text);
    return v >= lo && v <= hi;
}

// "10..0.5" gives "10", "0", "5" and an empty part; "1.2.3.4.5" stops after "4".
std::vector<AnsiString> AddressParts(const AnsiString& address)
{
    std::vector<AnsiString> parts;
    size_t at = 0;
    while (at < address.size() && parts.size() < 4) {
        if (address[at] == '.') {
            ++at;
            continue;
        }
        const size_t dot = address.find('.', at);
        parts.push_back(address.substr(at, dot == AnsiString::npos ? AnsiString::npos : dot - at));
        // Stays on the dot, which the next round skips together with those following it.
        at = dot == AnsiString::npos ? address.size() : dot;
    }
    // Pads short addresses with empty parts, so callers can index 0 to 3 without checking the
    // size.
    parts.resize(4);
    return parts;
}

}  // namespace setupaudit

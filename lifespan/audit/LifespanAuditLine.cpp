#include "lifespan/audit/LifespanAuditLine.h"

#include "lifespan/LifespanDailyLog.h"

#include <string>

namespace lifespan_audit {

namespace {

AnsiString Q(const AnsiString& text) { return "\"" + EscapeLogText(text) + "\""; }
AnsiString Q(std::int32_t value) { return "\"" + std::to_string(value) + "\""; }

template <class T>
AnsiString Line(const TWho& who, const char* context, const AnsiString& item, const T& before,
                const T& after)
{
    return "ID: " + Q(who.staffId) + ", Name: " + Q(who.name) + ", " + context + ": " + Q(item) +
           ", Before: " + Q(before) + ", After: " + Q(after);
}

}  // namespace

AnsiString LimitLabelLine(const TWho& who, const AnsiString& item, const AnsiString& before,
                          const AnsiString& after)
{
    return Line(who, "Life Span Counter Label (Life Span Counter Limit)", item, before, after);
}
AnsiString LimitValueLine(const TWho& who, const AnsiString& item, std::int32_t before,
                          std::int32_t after)
{
    return Line(who, "Life Span Counter Value (Life Span Counter Limit)", item, before, after);
}
AnsiString LimitSettingLine(const TWho& who, const AnsiString& item, std::int32_t before,
                            std::int32_t after)
{
    return Line(who, "Life Span Counter (Life Span Counter Limit)", item, before, after);
}
AnsiString CounterLabelLine(const TWho& who, const AnsiString& item, const AnsiString& before,
                            const AnsiString& after)
{
    return Line(who, "Life Span Counter Label (Life Span Counter)", item, before, after);
}
AnsiString CounterResetLine(const TWho& who, const AnsiString& item, std::int32_t before,
                            std::int32_t after)
{
    return Line(who, "Life Span Counter Value (Reset Life Span Counter)", item, before, after);
}
AnsiString DisplaySelectionLine(const TWho& who, const AnsiString& item, std::int32_t before,
                                std::int32_t after)
{
    return Line(who, "Life Span Counter (Life Span Display)", item, before, after);
}
AnsiString ResetRemarkLine(const TWho& who, const AnsiString& staffId, const AnsiString& staffName,
                           const AnsiString& date, const AnsiString& counter,
                           const AnsiString& remark)
{
    return "ID: " + Q(who.staffId) + ", Name: " + Q(who.name) +
           ", Life Span Counter (Reset Life Span Remark): Staff ID: " + Q(staffId) +
           ", Staff Name: " + Q(staffName) + ", Date: " + Q(date) +
           ", Lifespan Counter: " + Q(counter) + ", Remark: " + Q(remark);
}

}  // namespace lifespan_audit

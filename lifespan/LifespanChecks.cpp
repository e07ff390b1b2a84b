/*
 * Compares each catalogue counter with its thresholds in the store and passes news to the
 * operator, the daily log and the window's colours. The limit-reach list is the memory between
 * passes: a counter already marked there gets its colour again but no second message. Both passes
 * do nothing without a store and a list.
 */
#include "lifespan/LifespanChecks.h"

#include "lifespan/CounterLifeSpan.h"
#include "lifespan/LifespanCatalogue.h"
#include "lifespan/LifespanDailyLog.h"
#include "lifespan/LimitReachList.h"

#include <string>

namespace {

// An empty std::function throws when called, so an unset callback is skipped here.
template <class F, class... A>
void Call(const F& f, A&&... a)
{
    if (f) f(std::forward<A>(a)...);
}

}  // namespace

// The daily log takes the label escaped, so a label typed with a line break cannot begin a line
// of its own there; the error window shows it as typed.
void TLifespanChecks::CheckLifespanWarnings(unsigned percent) const
{
    if (!Store || !List) return;
    for (const structLifeSpanDetail& e : LifespanCatalogue()) {
        if (!Store->IsPercentReached(e.Kind, e.Number, percent)) continue;
        if (!List->IsPercentReached(e.CheckBoxName)) {
            const AnsiString label = CounterLabel ? CounterLabel(e.CheckBoxName) : AnsiString();
            const AnsiString rest = " reach " + std::to_string(percent) + "% lifespan limit!!";
            Call(PostLifespanWarning, label + rest);
            if (Log) Log->AppendDailyLog(EscapeLogText(label) + rest);
        }
        Call(SetCounterColour, e.CounterEditName, AnsiString("clYellow"));
        // Marked after the test above; marking first would make the counter look already reported
        // and suppress its message.
        List->MarkPercentReached(e.CheckBoxName, "clYellow");
    }
}

void TLifespanChecks::CheckLifespanLimits() const
{
    if (!Store || !List) return;
    static const AnsiString Rest = " reach lifespan limit!! Please CHANGE material!!";
    for (const structLifeSpanDetail& e : LifespanCatalogue()) {
        if (!Store->IsLimitReached(e.Kind, e.Number)) continue;
        if (!List->IsLimitReached(e.CheckBoxName)) {
            // Looked up at the moment of posting, so the message carries the label the counter has
            // now.
            const AnsiString label = CounterLabel ? CounterLabel(e.CheckBoxName) : AnsiString();
            Call(PostLifespanLimitError, label + Rest);
            if (Log) Log->AppendDailyLog(EscapeLogText(label) + Rest);
        }
        Call(SetCounterColour, e.CounterEditName, AnsiString("clRed"));
        List->MarkLimitReached(e.CheckBoxName, "clRed");
    }
}

#pragma once
#include "platform/rtl/Types.h"

#include <functional>

class CCounterLifeSpan;
class CLimitReachList;
class CLifespanDailyLog;

// The master timer's two passes over the lifespan counters, once a second on the GUI thread while
// the store is activated. Advanced mode: the warning pass marks a counter yellow once it passes
// the warning percentage of its limit and tells the operator once; the limit pass marks it red
// once it passes its limit, tells the operator once with error 1678 (which stops the machine) and
// latches its alarm, which refuses automatic run until the counter is reset on the lifespan
// window. (Basic mode's limit pass belongs to the manual-mode pages.)
struct TLifespanChecks {
    CCounterLifeSpan* Store = nullptr;
    CLimitReachList* List = nullptr;
    CLifespanDailyLog* Log = nullptr;
    // The lifespan window's counter label of a counter (by its check-box name) and the colour of
    // its current-counter edit (by the edit's name).
    std::function<AnsiString(const AnsiString& checkBoxName)> CounterLabel;
    std::function<void(const AnsiString& editName, const AnsiString& colour)> SetCounterColour;
    // The error window's postings.
    std::function<void(const AnsiString& text)> PostLifespanWarning;
    std::function<void(const AnsiString& text)> PostLifespanLimitError;

    // `percent` is the settings' warning percentage.
    void CheckLifespanWarnings(unsigned percent) const;
    void CheckLifespanLimits() const;
};

#pragma once
#include "platform/rtl/Types.h"

// A log sink: it can be switched off, stamp its lines with the time and pass each text on to a
// chained sink, which applies its own switches.
class IDebugger {
public:
    virtual IDebugger* GetNext() const = 0;
    virtual void SetNext(IDebugger* next) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetTimeStamp(bool timeStamp) = 0;
    virtual bool IsTimeStamp() const = 0;
    // Puts one finished line out.
    virtual void Write(AnsiString line) = 0;
    virtual ~IDebugger() = default;

    // Nothing at all while disabled; otherwise writes the text (after "date time: " when time
    // stamps are on) and hands the text as received to the chained sink.
    void Log(AnsiString text);
};

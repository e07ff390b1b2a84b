#include "core/Debugger.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

void IDebugger::Log(AnsiString text)
{
    if (!IsEnabled()) return;
    if (IsTimeStamp()) {
        Write(DateTimeToStr(rtl::CurrentClock().Now()) + ": " + text);
    } else {
        Write(text);
    }
    if (IDebugger* next = GetNext()) next->Log(text);
}

#include "core/ThreadPriority.h"

#include "core/Exception.h"
#include "platform/rtl/Clock.h"
#include "platform/win/Priority.h"

#include <atomic>

bool RaiseThreadToRealTime(const char* threadName, int priority, const rtl::Clock& clock)
{
    if (&clock != &rtl::SystemClock::Instance()) return false;
    const win::OsResult r = win::SetCurrentThreadRealTime(priority);
    if (r.ok()) return true;
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        EException(0, r.error,
                   AnsiString(threadName) + ": real-time scheduling refused (" + r.message +
                       "); the periodic threads run at normal priority",
                   __FILE__, "RaiseThreadToRealTime", __LINE__);
    return false;
}

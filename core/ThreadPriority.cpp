#include "core/ThreadPriority.h"

#include "core/Exception.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/RealTimeThread.h"
#include "platform/win/Priority.h"

#include <atomic>

bool RaiseThreadToRealTime(const char* threadName, int priority, const rtl::Clock& clock)
{
    // Marked whatever the system or the clock allows, so the thread keeps file I/O and the GUI
    // thread's locks off its passes in a test as on the machine; after the refusal's line, which
    // is written before the first pass.
    struct Mark {
        ~Mark() { rtl::MarkThisThreadRealTime(); }
    } mark;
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

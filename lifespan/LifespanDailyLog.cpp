#include "lifespan/LifespanDailyLog.h"

#include "core/Exception.h"
#include "core/LogLine.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <cerrno>
#include <cstring>

void CLifespanDailyLog::AppendDailyLog(const AnsiString& text)
{
    const TDateTime now = rtl::CurrentClock().Now();
    const AnsiString file = Folder + FormatDateTime("yyyy_mm_dd", now) + ".RTF";
    const AnsiString line =
        FormatDateTime("yyyy/mm/dd hh:nn:ss AM/PM", now) + "@# : " + core::OneLine(text) + "\r\n";
    // One append per line: the day's file is never read back and rewritten, so a file another
    // tool wrote keeps every line and a failed write cannot shorten it.
    if (core::AppendToFile(rtl::NativePath(file), line)) {
        failing_ = false;
        return;
    }
    if (failing_) return;
    failing_ = true;
    EException(1, errno, "Lifespan daily log: cannot write " + file + ". " + std::strerror(errno),
               __FILE__, __func__, __LINE__);
}

AnsiString EscapeLogText(const AnsiString& text) { return BackslashEscaped(text); }

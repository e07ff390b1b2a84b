/*
 * Reports the first receive fault of a run and counts the rest until Good closes the run.
 */
#include "platform/net/ReceiveFaults.h"

#include "platform/rtl/Strings.h"

#include <string>

namespace net {

bool CReceiveFaults::Fault(const AnsiString& text)
{
    ++total_;
    if (first_.empty()) {
        // An empty first_ means that no run is open, so a fault without text is kept as a space;
        // otherwise the next fault would be reported as a first one too.
        first_ = text.empty() ? AnsiString(" ") : text;
        return true;
    }
    ++counted_;
    return false;
}

void CReceiveFaults::Good()
{
    if (first_.empty()) return;
    if ((counted_ > 0 || dropped_ > 0) && OnCounted)
        OnCounted(Name + ": " + std::to_string(counted_) + " more receive faults after \"" +
                  first_ + "\" not reported, " + std::to_string(dropped_) +
                  " bytes without a frame dropped");
    first_.clear();
    counted_ = 0;
    dropped_ = 0;
}

}  // namespace net

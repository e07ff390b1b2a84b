// How a station counts its scan errors, and what the third in a row does.
#include "links/scan/ProcessBarcode.h"

#include <string>

// Counts one fault under the lock and picks the limit: 3 for ordinary errors, the configurable one
// for tape BPL errors. Both kinds share ErrorCount, so two ordinary errors followed by a tape BPL
// error with its limit at 3 reach that limit.
void CProcessBarcode::CountScanError(bool tapeBplError)
{
    bool limitHook = false;
    std::uint16_t limit;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++ErrorCount;
        DebugString += "[New Error Count][Count=" + std::to_string(ErrorCount) + "]";
        limit = tapeBplError ? MaxErrorCountAllowableUponTapeBplError : 3;
        if (ErrorCount >= limit) {
            const char* what = tapeBplError ? "Max Error Count Allowable Upon Tape Bpl Error"
                                            : "Maximum Error Count";
            if (AllowErrorAbortTape) {
                DebugString += AnsiString("[On ") + what + "][Resetting Error Count to Zero]";
                limitHook = true;
            } else {
                // The count is not reset here, so further errors keep landing in this branch until
                // something else clears it.
                DebugString += AnsiString("[Ignoring ") + what + "]";
            }
        }
    }
    if (!limitHook) return;
    if (tapeBplError)
        OnMaxErrorCountAllowableUponTapeBplError(limit);
    else
        OnMaximumErrorCount();
    // Zeroed only after the hook returns, so the hook still finds the full count; an error counted
    // meanwhile is wiped too.
    std::lock_guard<std::mutex> lock(mutex_);
    ErrorCount = 0;
}

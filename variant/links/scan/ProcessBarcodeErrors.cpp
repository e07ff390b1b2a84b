// How a station counts its scan errors in the variant build: every error alike, and the third
// in a row, with error aborts allowed, tells the operator and starts the count again.
#include "links/scan/ProcessBarcode.h"

#include <string>

void CProcessBarcode::CountScanError(bool /*tapeBplError: one form here*/)
{
    bool limitHook = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++ErrorCount;
        DebugString += "[New Error Count]\n";
        DebugString += "Count=" + std::to_string(ErrorCount) + "\n";
        if (ErrorCount > 2) {
            if (AllowErrorAbortTape) {
                DebugString += "[On Maximum Error Count]\n[Resetting Error Count to Zero]\n";
                limitHook = true;
            } else {
                DebugString += "[Ignoring Maximum Error Count]\n";
            }
        }
    }
    if (!limitHook) return;
    OnMaximumErrorCount();
    std::lock_guard<std::mutex> lock(mutex_);
    ErrorCount = 0;
}

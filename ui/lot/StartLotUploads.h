#pragma once
#include "platform/rtl/Types.h"

#include <vector>

namespace startlot {

// The "*.txt" reports waiting in a fail folder, by name.
std::vector<AnsiString> WaitingReports(const AnsiString& folder);
// Copies each waiting report to the server path and deletes it once the copy is whole; one line
// per attempt in the upload history beside the fail folder. Stops with false at the first copy
// that fails, and when the folder is missing.
bool ReuploadWaitingReports(const AnsiString& folder, const AnsiString& serverPath);

}  // namespace startlot

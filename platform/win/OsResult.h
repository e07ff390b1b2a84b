#pragma once
#include "platform/rtl/Types.h"

#include <sys/types.h>

namespace win {

// Outcome of an operating-system call: error is the errno value (0 on success) and message a text
// fit for a log line or a message box.
struct OsResult {
    int error = 0;
    AnsiString message;
    bool ok() const { return error == 0; }
};

// StartProgram's outcome: the child's pid on success, -1 otherwise.
struct StartResult : OsResult {
    pid_t pid = -1;
};

}  // namespace win

#pragma once
#include "platform/rtl/Types.h"

#include <memory>

namespace win {
class InstanceGuard;
}

// The single-instance guard of the program's start: one instance lives for the whole run. Its
// lock stands in for a named mutex created owned and waited on with a zero time-out; the kernel
// drops it when the process dies, so a killed instance never blocks the next start.
class CAppControl {
public:
    // Takes the lock named appName. When another process holds it, AlreadyRunning is true; when
    // the lock cannot be taken at all (no permission, a lock folder that cannot be made), it is
    // true as well and LockError says why.
    explicit CAppControl(const AnsiString& appName);
    // Releases the lock once.
    ~CAppControl();
    CAppControl(const CAppControl&) = delete;
    CAppControl& operator=(const CAppControl&) = delete;

    // True when a running process's executable file name equals exeFileName without regard to
    // case; the whole name must match (neither "plc416" nor "xplc416.exe" is "plc416.exe").
    //
    // With a process tag set, only processes whose environment holds that assignment count, so
    // tests running side by side, each with its own simulator, do not see each other's
    // processes. Only the test-hook program and tests set one.
    static bool IsProcessRunning(const AnsiString& exeFileName);
    // The environment assignment ("NAME=value") a process must carry to count; "" for any.
    static void SetProcessTag(const std::string& assignment);

    std::unique_ptr<win::InstanceGuard> MutexHandle;  // null when the lock could not be made
    AnsiString AppName;
    TDateTime CreatedAt = 0;
    bool AlreadyRunning = false;
    AnsiString LockError;  // why the lock could not be taken; "" when it was, or another has it
};

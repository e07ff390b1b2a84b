#include "ui/main/RunProgram.h"

#include "platform/rtl/Files.h"
#include "platform/win/Program.h"

#include <cerrno>
#include <sys/wait.h>

namespace {

// Waits for the child, resumed after signals; false when it cannot be reaped.
bool WaitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace

bool mainmenu::RunAndWait(const AnsiString& path)
{
    if (path.empty()) return false;
    const win::StartResult started = win::StartProgram(rtl::NativePath(path));
    if (!started.ok()) return false;
    WaitFor(started.pid);
    return true;
}

#include "platform/win/Priority.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

namespace win {
namespace {

OsResult Failure(int err, const AnsiString& what)
{
    OsResult r;
    r.error = err;
    r.message = what + ": " + std::strerror(err);
    return r;
}

// Applies fn (returning 0 or an errno) to every thread of pid. Threads that end meanwhile are no
// failure; the process as a whole must exist and every live thread must take the change.
OsResult ForEachThread(pid_t pid, const AnsiString& what, const std::function<int(pid_t)>& fn)
{
    const AnsiString where = what + " of process " + std::to_string(pid);
    if (pid <= 0) return Failure(EINVAL, where);
    const AnsiString taskDir = "/proc/" + std::to_string(pid) + "/task";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(taskDir.c_str()), closedir);
    if (!dir) return Failure(errno == ENOENT ? ESRCH : errno, where);
    int done = 0;
    while (const dirent* d = readdir(dir.get())) {
        char* end = nullptr;
        const long tid = std::strtol(d->d_name, &end, 10);
        if (tid <= 0 || *end != '\0') continue;
        const int err = fn(pid_t(tid));
        if (err == ESRCH) continue;
        if (err != 0) return Failure(err, where);
        ++done;
    }
    return done > 0 ? OsResult{} : Failure(ESRCH, where);
}

}  // namespace

OsResult SetProcessPriority(pid_t pid, int niceValue)
{
    return ForEachThread(pid, "cannot set the priority", [niceValue](pid_t tid) {
        return setpriority(PRIO_PROCESS, id_t(tid), niceValue) == 0 ? 0 : errno;
    });
}

int GetProcessPriority(pid_t pid)
{
    if (pid <= 0) return INT_MIN;
    errno = 0;
    const int v = getpriority(PRIO_PROCESS, id_t(pid));
    return (v == -1 && errno != 0) ? INT_MIN : v;
}

OsResult SetProcessAffinity(pid_t pid, std::uint64_t mask)
{
    if (mask == 0) return Failure(EINVAL, "cannot set an empty core mask");
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int core = 0; core < 64; ++core)
        if (mask & (std::uint64_t(1) << core)) CPU_SET(core, &set);
    return ForEachThread(pid, "cannot set the cores", [&set](pid_t tid) {
        return sched_setaffinity(tid, sizeof set, &set) == 0 ? 0 : errno;
    });
}

std::uint64_t GetProcessAffinity(pid_t pid)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (pid <= 0 || sched_getaffinity(pid, sizeof set, &set) != 0) return 0;
    std::uint64_t mask = 0;
    for (int core = 0; core < 64; ++core)
        if (CPU_ISSET(core, &set)) mask |= std::uint64_t(1) << core;
    return mask;
}

OsResult SetCurrentThreadRealTime(int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    const int err = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (err != 0)
        return Failure(err, "SCHED_FIFO " + std::to_string(priority) + " for this thread");
    return {};
}

int CurrentThreadPolicy()
{
    int policy = SCHED_OTHER;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &policy, &param);
    return policy;
}

}  // namespace win

#pragma once
// A step stopped dead right after one of its durable writes, as a power cut there would stop it:
// the step runs in a child process that kills itself (SIGKILL) once the first announced write
// whose name ends with the given text is done.
#include "platform/rtl/DurableWrite.h"

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

// True when the child died so; false when it ended without reaching the write (or no child).
inline bool KilledAfterWrite(const std::function<void()>& step, const std::string& writeEnd)
{
    static std::string end;
    end = writeEnd;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        rtl::durable::SetObserver([](const std::string& what) {
            if (what.size() >= end.size() &&
                what.compare(what.size() - end.size(), end.size(), end) == 0)
                ::raise(SIGKILL);
        });
        step();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace kvtest

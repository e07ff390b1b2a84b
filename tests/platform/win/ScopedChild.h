#pragma once
#include <csignal>

#include <sys/types.h>
#include <sys/wait.h>

namespace wintest {

// Kills and reaps a child process when a test leaves early, so no test leaves strays behind.
struct ScopedChild {
    pid_t pid = -1;
    explicit ScopedChild(pid_t p) : pid(p) {}
    ~ScopedChild() { Kill(); }
    ScopedChild(const ScopedChild&) = delete;
    ScopedChild& operator=(const ScopedChild&) = delete;

    // SIGKILL and reap; returns the wait status.
    int Kill()
    {
        int status = 0;
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            pid = -1;
        }
        return status;
    }
};

}  // namespace wintest

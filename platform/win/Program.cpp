#include "platform/win/Program.h"

#include <cstring>

#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace win {

StartResult StartProgram(const AnsiString& path, const std::vector<AnsiString>& args)
{
    StartResult r;
    if (path.empty()) {
        r.error = EINVAL;
        r.message = "cannot start a program without a name";
        return r;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const AnsiString& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors opened without O_CLOEXEC (by us or a library) stay with us.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid = -1;
    const bool searchPath = path.find('/') == AnsiString::npos;
    const int rc = searchPath
                       ? posix_spawnp(&pid, path.c_str(), &actions, &attr, argv.data(), environ)
                       : posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    if (rc != 0) {
        r.error = rc;
        r.message = "cannot start " + path + ": " + std::strerror(rc);
        return r;
    }
    r.pid = pid;
    return r;
}

}  // namespace win

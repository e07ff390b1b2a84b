#pragma once
#include "platform/rtl/Types.h"

namespace win {

// Single-instance guard in place of a named mutex created owned and waited on with a zero
// time-out. It is an exclusive flock on "<lock folder>/<name>.lock": a second holder, in this
// process or another, of this user or another, is refused, and the kernel releases the lock when
// the holder dies, so a crashed instance never blocks the next start. The lock file stays in
// place (readable by all, as a flock needs no more); removing it would let two processes lock
// two different files of the same name.
class InstanceGuard {
public:
    // Throws std::invalid_argument for an empty or over-long name. Nothing is opened yet.
    explicit InstanceGuard(const AnsiString& mutexName);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // True when we hold the lock (also when we held it already), false when another holder has
    // it. Throws std::system_error, saying why, when the folder or file cannot be made or opened
    // (no permission, a folder that cannot be made, something other than a file in its place).
    bool Acquire();
    void Release();
    bool Held() const { return fd_ >= 0; }

    const AnsiString& LockPath() const { return path_; }

    // The lock folder: the one SetLockDirectory gave (an absolute path; the parts it makes are
    // the user's own), else /run/lock/kavron, one for the machine, made world-writable and
    // sticky.
    static AnsiString LockDirectory();
    // Another lock folder for the guards made after it, for this process: a folder of their own
    // lets tests run side by side. Only the test-hook programs and the tests set one (a release
    // program keeps one instance per machine whatever its environment); "" or a relative path
    // goes back to the machine's. Returns the one set before.
    static AnsiString SetLockDirectory(const AnsiString& dir);
    // The lock file's name for a mutex name: bytes other than letters, digits, '_', '-' and '.'
    // become %XX, so "Global\KAVRON" or "../x" cannot name a file outside the folder.
    static AnsiString LockFileName(const AnsiString& mutexName);

private:
    AnsiString dir_;
    AnsiString path_;
    bool sharedDir_;  // the machine's folder, shared by every user
    int fd_ = -1;
};

}  // namespace win

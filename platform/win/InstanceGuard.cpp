#include "platform/win/InstanceGuard.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

const char* kFallbackPrefix = "/tmp/kavron-locks-";

AnsiString FallbackDirectory() { return kFallbackPrefix + std::to_string(geteuid()); }

[[noreturn]] void ThrowErrno(int err, const AnsiString& what)
{
    throw std::system_error(err, std::generic_category(), what);
}

// mkdir -p with mode 0700 for the parts we create.
void MakeDirectories(const AnsiString& dir)
{
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        const AnsiString part = dir.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            ThrowErrno(errno, "cannot create lock folder " + part);
    }
    if (stat(dir.c_str(), &st) != 0) ThrowErrno(errno, "cannot reach lock folder " + dir);
    if (!S_ISDIR(st.st_mode)) ThrowErrno(ENOTDIR, "lock folder " + dir + " is not a folder");
}

// The /tmp default could have been made by someone else first to steal or block our locks.
void CheckPrivate(const AnsiString& dir)
{
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) ThrowErrno(errno, "cannot reach lock folder " + dir);
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        ThrowErrno(EPERM, "lock folder " + dir + " is not a private folder of this user");
}

}  // namespace

AnsiString InstanceGuard::LockDirectory()
{
    for (const char* var : {"KAVRON_LOCK_DIR", "XDG_RUNTIME_DIR"}) {
        const char* v = std::getenv(var);
        if (v && v[0] == '/') return v;
    }
    return FallbackDirectory();
}

AnsiString InstanceGuard::LockFileName(const AnsiString& mutexName)
{
    static const char hex[] = "0123456789ABCDEF";
    AnsiString out;
    for (unsigned char c : mutexName) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + ".lock";
}

InstanceGuard::InstanceGuard(const AnsiString& mutexName)
{
    if (mutexName.empty()) throw std::invalid_argument("instance guard needs a name");
    const AnsiString file = LockFileName(mutexName);
    if (file.size() > 255)
        throw std::invalid_argument("instance guard name too long: " + mutexName.substr(0, 40));
    dir_ = LockDirectory();
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    path_ = dir_ + "/" + file;
    privateDir_ = dir_ == FallbackDirectory();
}

InstanceGuard::~InstanceGuard() { Release(); }

bool InstanceGuard::Acquire()
{
    if (fd_ >= 0) return true;
    MakeDirectories(dir_);
    if (privateDir_) CheckPrivate(dir_);
    // O_CLOEXEC: a program we start must not keep our lock alive after we die.
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) ThrowErrno(errno, "cannot open lock file " + path_);
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = fd;
        return true;
    }
    const int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) return false;
    ThrowErrno(err, "cannot lock " + path_);
}

void InstanceGuard::Release()
{
    if (fd_ < 0) return;
    close(fd_);  // closing the only descriptor of the open file drops the flock
    fd_ = -1;
}

}  // namespace win

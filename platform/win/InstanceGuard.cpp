#include "platform/win/InstanceGuard.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

// One folder for the whole machine, whoever runs the program: /run/lock is the system's folder
// for lock files (a tmpfs, root's, world-writable and sticky on Debian; /var/lock links to it).
const char* kMachineDirectory = "/run/lock/kavron";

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

// The machine's folder is shared by every user, like /tmp: world-writable and sticky, so that
// anyone can make the lock file and no one can remove another's. Its parent must be there.
void MakeSharedDirectory(const AnsiString& dir)
{
    if (mkdir(dir.c_str(), 01777) == 0) {
        // The mode given to mkdir is cut by the umask.
        if (chmod(dir.c_str(), 01777) != 0) ThrowErrno(errno, "cannot open lock folder " + dir);
    } else if (errno != EEXIST) {
        ThrowErrno(errno, "cannot create lock folder " + dir);
    }
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) ThrowErrno(errno, "cannot reach lock folder " + dir);
    if (!S_ISDIR(st.st_mode)) ThrowErrno(ENOTDIR, "lock folder " + dir + " is not a folder");
    // Writable by others but not sticky: anyone could swap the lock file for another.
    if ((st.st_mode & 0002) != 0 && (st.st_mode & S_ISVTX) == 0)
        ThrowErrno(EPERM, "lock folder " + dir + " is writable by everyone but not sticky");
}

// Opens the lock file, making it when missing, readable by every user (flock needs no write
// access). An existing file is opened without O_CREAT, which a sticky folder's protection of
// other users' files (fs.protected_regular) would refuse. O_NONBLOCK: a FIFO planted in a shared
// folder must not hang the start; anything but a plain file is refused. O_CLOEXEC: a program we
// start must not keep our lock alive after we die.
int OpenLockFile(const AnsiString& path)
{
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 3; ++attempt) {
        fd = open(path.c_str(), flags);
        if (fd >= 0 || errno != ENOENT) break;
        fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            fchmod(fd, 0644);  // past the umask: every user must be able to open it
            break;
        }
        if (errno != EEXIST) break;
        // Made by another meanwhile: open it as it is.
    }
    if (fd < 0) ThrowErrno(errno, "cannot open lock file " + path);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        ThrowErrno(EPERM, "lock file " + path + " is not a plain file");
    }
    return fd;
}

}  // namespace

namespace {

// Set only by the test-hook programs and the tests; a release program never sets it.
AnsiString& LockDirectoryOverride()
{
    static AnsiString dir;
    return dir;
}

}  // namespace

AnsiString InstanceGuard::SetLockDirectory(const AnsiString& dir)
{
    AnsiString before = LockDirectoryOverride();
    LockDirectoryOverride() = dir;
    return before;
}

AnsiString InstanceGuard::LockDirectory()
{
    const AnsiString& dir = LockDirectoryOverride();
    if (!dir.empty() && dir[0] == '/') return dir;
    return kMachineDirectory;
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
    sharedDir_ = dir_ == kMachineDirectory;
}

InstanceGuard::~InstanceGuard() { Release(); }

bool InstanceGuard::Acquire()
{
    if (fd_ >= 0) return true;
    if (sharedDir_) {
        MakeSharedDirectory(dir_);
    } else {
        MakeDirectories(dir_);
    }
    const int fd = OpenLockFile(path_);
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

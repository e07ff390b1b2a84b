#pragma once
// A file or folder that this process cannot write, for tests of what the program does on a
// read-only store or lock folder.
#include <linux/fs.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace kvtest {

// Makes `path` unwritable for the scope. An ordinary user loses the write bits; root, whom modes
// do not stop, gets the immutable attribute instead, which refuses every change to the file (or
// every entry made in or removed from the folder) with EPERM. Ok() is false when neither can
// be done here (root without the attribute's capability, a file system without it): the test
// then has nothing to judge and should skip.
class ScopedReadOnly {
public:
    explicit ScopedReadOnly(std::string path) : path_(std::move(path))
    {
        struct stat st {};
        if (stat(path_.c_str(), &st) != 0) return;
        if (geteuid() == 0) {
            const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) return;
            int flags = 0;
            if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                immutable_ = ok_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            close(fd);
        } else {
            mode_ = st.st_mode & 07777;
            ok_ = chmod(path_.c_str(), mode_ & ~0222u) == 0;
        }
    }
    ~ScopedReadOnly() { Undo(); }
    ScopedReadOnly(const ScopedReadOnly&) = delete;
    ScopedReadOnly& operator=(const ScopedReadOnly&) = delete;

    bool Ok() const { return ok_; }

    // Writable again, before the scope ends.
    void Undo()
    {
        if (!ok_) return;
        ok_ = false;
        if (!immutable_) {
            chmod(path_.c_str(), mode_);
            return;
        }
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        close(fd);
    }

private:
    std::string path_;
    bool ok_ = false;
    bool immutable_ = false;
    mode_t mode_ = 0;
};

}  // namespace kvtest

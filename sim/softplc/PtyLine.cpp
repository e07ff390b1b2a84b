/*
 * Creates a raw pseudo-terminal pair, optionally names its device by a symbolic link, and cleans
 * up both at the end.
 */
#include "sim/softplc/PtyLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace softplc {

bool PtyLine::Open(const std::string& link, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) *error = why + ": " + std::strerror(errno);
        return false;
    };
    far_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char device[128];
    // The device can be opened only after grantpt and unlockpt have succeeded.
    if (far_ < 0 || grantpt(far_) != 0 || unlockpt(far_) != 0 ||
        ptsname_r(far_, device, sizeof device) != 0)
        return fail("no pseudo-terminal");
    device_ = device;
    near_ = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    if (near_ < 0 || tcgetattr(near_, &t) != 0) return fail(device_);
    cfmakeraw(&t);
    tcsetattr(near_, TCSANOW, &t);
    if (link.empty()) return true;
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        // fail appends the text of errno, which the successful lstat has not set.
        errno = EEXIST;
        return fail(link + " exists and is no link");
    }
    ::unlink(link.c_str());
    if (::symlink(device, link.c_str()) != 0) return fail("link " + link);
    // Stored only once the link exists, so the destructor never looks at a path this object did
    // not link.
    link_ = link;
    return true;
}

void PtyLine::HangUp()
{
    if (far_ >= 0) ::close(far_);
    far_ = -1;
}

PtyLine::~PtyLine()
{
    char target[128] = {};
    // readlink adds no terminating zero; the zeroed last byte supplies it. A link that now names
    // another device stays.
    if (!link_.empty() && ::readlink(link_.c_str(), target, sizeof target - 1) > 0 &&
        device_ == target)
        ::unlink(link_.c_str());
    if (near_ >= 0) ::close(near_);
    if (far_ >= 0) ::close(far_);
}

}  // namespace softplc

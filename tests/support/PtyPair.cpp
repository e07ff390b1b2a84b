#include "tests/support/PtyPair.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace kvtest {
namespace {

int LeftMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

PtyPair::PtyPair()
{
    far_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (far_ < 0 || grantpt(far_) != 0 || unlockpt(far_) != 0) {
        const int e = errno;
        if (far_ >= 0) ::close(far_);
        throw std::runtime_error(std::string("pseudo-terminal: ") + std::strerror(e));
    }
    char name[128];
    if (ptsname_r(far_, name, sizeof name) != 0) {
        ::close(far_);
        throw std::runtime_error("pseudo-terminal: no device name");
    }
    device_ = name;
    near_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    if (near_ < 0 || tcgetattr(near_, &t) != 0) {
        const int e = errno;
        if (near_ >= 0) ::close(near_);
        ::close(far_);
        throw std::runtime_error(std::string("pseudo-terminal ") + name + ": " + std::strerror(e));
    }
    // Binary until the port sets the line itself: nothing the far end sends is echoed back.
    cfmakeraw(&t);
    tcsetattr(near_, TCSANOW, &t);
}

PtyPair::~PtyPair()
{
    ::close(near_);
    HangUp();
}

void PtyPair::HangUp()
{
    if (far_ >= 0) ::close(far_);
    far_ = -1;
}

bool PtyPair::Send(const std::string& bytes, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(far_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        const int left = LeftMs(deadline);
        if (left == 0) return false;
        pollfd p{far_, POLLOUT, 0};
        poll(&p, 1, left);
    }
    return true;
}

std::string PtyPair::Receive(std::size_t count, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string got;
    char buf[4096];
    while (got.size() < count) {
        const ssize_t n = ::read(far_, buf, std::min(sizeof buf, count - got.size()));
        if (n > 0) {
            got.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        const int left = LeftMs(deadline);
        if (left == 0) break;
        pollfd p{far_, POLLIN, 0};
        poll(&p, 1, left);
    }
    return got;
}

}  // namespace kvtest

#include "core/LogLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace core {

AnsiString OneLine(AnsiString text)
{
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

bool AppendToFile(const std::string& nativePath, std::string_view bytes)
{
    static std::mutex turns;
    std::lock_guard<std::mutex> lock(turns);
    const int fd = ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ssize_t n;
    do {
        n = ::write(fd, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    const int writeError = n < 0 ? errno : (std::size_t(n) != bytes.size() ? EIO : 0);
    const bool closed = ::close(fd) == 0;
    if (writeError != 0) {
        errno = writeError;
        return false;
    }
    return closed;
}

}  // namespace core

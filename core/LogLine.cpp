#include "core/LogLine.h"

#include "platform/rtl/PiMutex.h"
#include "platform/rtl/RealTimeThread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace core {
namespace {

bool WriteNow(const std::string& nativePath, std::string_view bytes, const std::string& folder)
{
    static std::mutex turns;
    std::lock_guard<std::mutex> lock(turns);
    if (!folder.empty()) ::mkdir(folder.c_str(), 0755);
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

// The lines real-time threads log, written by a thread of normal priority: the writers' lock is
// held across a file's open, write and close, which a loaded disk can make last longer than the
// 1 ms pass, and a real-time thread waiting for it could not lend the holder its priority. The
// queue's own lock is held only to move a line in or out.
class QueuedLines {
public:
    static QueuedLines& Instance()
    {
        // Never destroyed: the writer may still be at a line while the program exits.
        static QueuedLines* lines = new QueuedLines;
        return *lines;
    }

    void Add(std::string path, std::string bytes, std::string folder)
    {
        {
            std::lock_guard<rtl::PiMutex> lock(lock_);
            queue_.push_back({std::move(path), std::move(bytes), std::move(folder)});
            ++queued_;
        }
        changed_.notify_all();
    }

    void Flush()
    {
        std::unique_lock<rtl::PiMutex> lock(lock_);
        const unsigned long long target = queued_;
        changed_.wait(lock, [&] { return written_ >= target; });
    }

private:
    struct Line {
        std::string path;
        std::string bytes;
        std::string folder;
    };

    QueuedLines()
    {
        std::thread([this] { Main(); }).detach();
        std::atexit([] { Instance().Flush(); });
    }

    void Main()
    {
        std::unique_lock<rtl::PiMutex> lock(lock_);
        for (;;) {
            changed_.wait(lock, [&] { return !queue_.empty(); });
            Line line = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            if (!WriteNow(line.path, line.bytes, line.folder))
                std::fprintf(stderr, "kavron: cannot write %s: %s\n", line.path.c_str(),
                             std::strerror(errno));
            lock.lock();
            ++written_;
            changed_.notify_all();
        }
    }

    rtl::PiMutex lock_;
    rtl::PiCondition changed_;
    std::deque<Line> queue_;
    unsigned long long queued_ = 0;
    unsigned long long written_ = 0;
};

}  // namespace

AnsiString OneLine(AnsiString text)
{
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

bool AppendToFile(const std::string& nativePath, std::string_view bytes,
                  const std::string& folderToMake)
{
    if (rtl::ThisThreadIsRealTime()) {
        QueuedLines::Instance().Add(nativePath, std::string(bytes), folderToMake);
        return true;
    }
    return WriteNow(nativePath, bytes, folderToMake);
}

void FlushQueuedLines() { QueuedLines::Instance().Flush(); }

}  // namespace core

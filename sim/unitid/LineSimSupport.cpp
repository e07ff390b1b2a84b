#include "sim/unitid/LineSimSupport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace unitidsim {

std::string Upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool ParseCount(const std::string& text, long min, long max, long& value)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    value = v;
    return true;
}

ControlCommand SplitCommand(const std::string& line)
{
    ControlCommand c;
    std::istringstream in(line);
    in >> c.verb;
    for (std::string a; in >> a;) c.args.push_back(a);
    const std::size_t start = line.find_first_not_of(' ');
    const std::size_t afterVerb = start == std::string::npos ? line.size() : start + c.verb.size();
    c.rest = afterVerb < line.size() ? line.substr(afterVerb + 1) : "";
    c.verb = Upper(c.verb);
    return c;
}

bool WriteAll(int fd, const char* data, std::size_t size, const std::atomic<bool>& stop)
{
    std::size_t done = 0;
    while (done < size && !stop) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 200);
    }
    return done == size;
}

void WriteSplit(int fd, const std::string& bytes, std::size_t split, int gapMs,
                const std::atomic<bool>& stop)
{
    if (split == 0) {
        WriteAll(fd, bytes.data(), bytes.size(), stop);
        return;
    }
    for (std::size_t at = 0; at < bytes.size() && !stop; at += split) {
        if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        WriteAll(fd, bytes.data() + at, std::min(split, bytes.size() - at), stop);
    }
}

}  // namespace unitidsim

namespace unitidsim {

void BoundedLog::Add(const std::string& entry)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
        while (entries_.size() > max_) entries_.pop_front();
    }
    changed_.notify_all();
}

std::vector<std::string> BoundedLog::Entries() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

bool BoundedLog::WaitFor(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return entries_.size() >= count; });
}

void BoundedLog::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

std::string BoundedLog::Listing() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const auto& e : entries_) out += e + "\n";
    return out + "OK " + std::to_string(entries_.size());
}

}  // namespace unitidsim

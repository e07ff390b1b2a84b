/*
 * Lets a simulator's line thread sleep on its descriptor yet stop promptly, and keeps its main
 * thread serving control commands until told to end. The line thread polls the line together with
 * an eventfd, and StopLineThread sets the flag before signalling that eventfd, so a woken thread
 * finds the flag set. EventLog guards its bounded queue with one mutex, and Add wakes the waits
 * that sleep on its condition variable.
 */
#include "sim/softplc/SimProgram.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace softplc {

int OpenWakeFd() { return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

std::string ReadLineBytes(int fd, int wakeFd)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // A timeout, a wake-up and a poll error all give an empty string, so the caller must check its
    // stop flag to tell when to end.
    if (poll(fds, 2, 200) <= 0 || !(fds[0].revents & POLLIN)) return {};
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

void StopLineThread(std::atomic<bool>& stop, int wakeFd, std::thread& thread)
{
    stop = true;
    // An eventfd takes an eight-byte integer; ReadLineBytes never drains it, so later polls return
    // at once too.
    const std::uint64_t one = 1;
    if (::write(wakeFd, &one, sizeof one) < 0) {
        // The thread still sees stop at its next 200 ms turn.
    }
    // Join before closing: the thread may still be polling wakeFd, whose number could be reused
    // once closed.
    if (thread.joinable()) thread.join();
    ::close(wakeFd);
}

std::string UpperAscii(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool ParseCount(const std::string& text, long min, long max, long& value)
{
    if (text.empty()) return false;
    // strtol sets errno on overflow but never clears it, so an old error would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    value = v;
    return true;
}

bool WriteAllNonBlocking(int fd, const char* data, std::size_t size, const std::atomic<bool>& stop)
{
    std::size_t done = 0;
    while (done < size && !stop) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        // A full buffer or an interrupting signal leads to the poll below, whose 200 ms limit lets
        // the loop notice stop.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 200);
    }
    return done == size;
}

int ServeUntilQuit(const char* program, const std::string& control, const std::string& ready,
                   ControlServer::Handler handler, const std::atomic<bool>& stop,
                   const std::function<bool()>& quit)
{
    ControlServer server(std::move(handler));
    std::string error;
    if (!server.Start(control, &error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }
    std::printf("%s: ready, %s, control %s\n", program, ready.c_str(), control.c_str());
    // Output to a pipe is block-buffered, so without the flush a waiting reader would not see the
    // ready line.
    std::fflush(stdout);
    while (!stop && !quit()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.Stop();
    return 0;
}

void EventLog::Add(std::string entry)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(std::move(entry));
        while (entries_.size() > max_) entries_.pop_front();
    }
    changed_.notify_all();
}

std::vector<std::string> EventLog::Entries() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

bool EventLog::WaitFor(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Add trims the log to max_, so a count above max_ waits out the whole timeout and gives
    // false.
    return changed_.wait_for(lock, timeout, [&] { return entries_.size() >= count; });
}

bool EventLog::WaitFor(const std::string& entry, std::size_t count,
                       std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        return std::size_t(std::count(entries_.begin(), entries_.end(), entry)) >= count;
    });
}

std::string EventLog::Listing() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const auto& e : entries_) out += e + "\n";
    return out + "OK " + std::to_string(entries_.size());
}

void EventLog::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

}  // namespace softplc

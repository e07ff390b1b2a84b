#pragma once
#include "sim/softplc/ControlServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

// What the simulators of serial peers share besides their line and control socket.
namespace softplc {

std::string UpperAscii(std::string s);
// A decimal number in min..max, the whole text; false otherwise.
bool ParseCount(const std::string& text, long min, long max, long& value);
// Writes all bytes to a non-blocking descriptor, waiting for room; false on an error or once
// stop is set.
bool WriteAllNonBlocking(int fd, const char* data, std::size_t size, const std::atomic<bool>& stop);
// Serves handler on the control socket at control, says "<program>: ready, <ready>, control
// <path>" on standard output, and returns 0 once stop is set or quit() answers true; 1 (with
// the reason on standard error) when the socket cannot be had.
int ServeUntilQuit(const char* program, const std::string& control, const std::string& ready,
                   ControlServer::Handler handler, const std::atomic<bool>& stop,
                   const std::function<bool()>& quit);

// The wake-up descriptor of a simulator's line thread: its poll watches it beside the line.
int OpenWakeFd();
// The next bytes on a simulator's line: waits up to 200 ms (less when wakeFd wakes it) for fd to
// be readable and reads what is there; empty when nothing came.
std::string ReadLineBytes(int fd, int wakeFd);
// Stops a line thread: sets stop, makes wakeFd readable so the thread's poll returns at once
// (it also looks at stop every 200 ms), joins the thread and closes wakeFd.
void StopLineThread(std::atomic<bool>& stop, int wakeFd, std::thread& thread);

// A simulator's log of what it saw and did, the newest max entries. Thread-safe.
class EventLog {
public:
    explicit EventLog(std::size_t max) : max_(max) {}
    void Add(std::string entry);
    std::vector<std::string> Entries() const;
    // Waits (in real time, up to timeout) until the log holds at least count entries.
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout) const;
    // Waits likewise until the log holds at least count copies of entry.
    bool WaitFor(const std::string& entry, std::size_t count,
                 std::chrono::milliseconds timeout) const;
    // The answer to LOG: the entries one a line, then "OK <count>".
    std::string Listing() const;
    void Clear();

private:
    const std::size_t max_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<std::string> entries_;
};

}  // namespace softplc

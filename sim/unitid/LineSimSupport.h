#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

// What the simulators on a pty's far end share: their control commands' words and counts, and
// writing a whole reply to a non-blocking line.
namespace unitidsim {

std::string Upper(std::string s);

// A decimal count within [min, max]; false for anything else.
bool ParseCount(const std::string& text, long min, long max, long& value);

// A control line cut into its verb (upper case), its blank-separated words and the text after
// the verb and one blank, blanks kept.
struct ControlCommand {
    std::string verb;
    std::vector<std::string> args;
    std::string rest;
};
ControlCommand SplitCommand(const std::string& line);

// Writes all of data to the non-blocking fd, waiting for room; gives up when stop is set or the
// line fails.
bool WriteAll(int fd, const char* data, std::size_t size, const std::atomic<bool>& stop);

// A reply cut into pieces of split bytes (0: whole), gapMs apart.
void WriteSplit(int fd, const std::string& bytes, std::size_t split, int gapMs,
                const std::atomic<bool>& stop);

}  // namespace unitidsim

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace unitidsim {

// A simulator's event log: the newest max entries, safe from any thread; tests wait on it.
class BoundedLog {
public:
    explicit BoundedLog(std::size_t max) : max_(max) {}
    void Add(const std::string& entry);
    std::vector<std::string> Entries() const;
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout) const;
    void Clear();
    // The LOG command's answer: the entries one a line, then "OK" and their number.
    std::string Listing() const;

private:
    const std::size_t max_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<std::string> entries_;
};

}  // namespace unitidsim

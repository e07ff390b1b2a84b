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

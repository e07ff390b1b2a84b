#pragma once
#include "sim/softplc/SimProgram.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// What the simulators on a pty's far end add to the serial peers' shared helpers: their control
// commands cut into words, and replies written in pieces.
namespace unitidsim {

inline std::string Upper(std::string s) { return softplc::UpperAscii(std::move(s)); }
using softplc::ParseCount;
using BoundedLog = softplc::EventLog;

// A control line cut into its verb (upper case), its blank-separated words and the text after
// the verb and one blank, blanks kept.
struct ControlCommand {
    std::string verb;
    std::vector<std::string> args;
    std::string rest;
};
ControlCommand SplitCommand(const std::string& line);

// PING (answered "OK <name>"), QUIT (sets quit) and LOG [CLEAR]: what every line simulator's
// control socket answers alike. "" when the verb is none of them.
std::string ExecuteHousekeeping(const ControlCommand& command, const std::string& name,
                                std::atomic<bool>& quit, BoundedLog& log);

// SEND's bytes (with the escapes \0 \r \n \t \\ \xHH) handed to write: "OK <count>", or why
// not.
std::string SendBytes(const std::string& rest,
                      const std::function<bool(const std::string&)>& write);

inline bool WriteAll(int fd, const char* data, std::size_t size, const std::atomic<bool>& stop)
{
    return softplc::WriteAllNonBlocking(fd, data, size, stop);
}

// The fault knobs of a reader simulator's replies and their control commands.
struct FaultKnobs {
    long drop = 0;  // replies still to drop; -1 all
    bool garble = false;
    bool glue = false;
    std::size_t split = 0;  // 0: whole
    int delayMs = 0;
    long hangUpAfter = 0;  // 0 never
    // DROP n|ALL|OFF, GARBLE ON|OFF, GLUE ON|OFF, SPLIT n|OFF (1 to maxSplit), DELAY ms and
    // HANGUP n; "" when the verb is none of them.
    std::string Execute(const std::string& verb, const std::vector<std::string>& args,
                        std::size_t maxSplit);
};

// A reply cut into pieces of split bytes (0: whole), gapMs apart.
void WriteSplit(int fd, const std::string& bytes, std::size_t split, int gapMs,
                const std::atomic<bool>& stop);

}  // namespace unitidsim

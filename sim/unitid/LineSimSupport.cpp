#include "sim/unitid/LineSimSupport.h"

#include "sim/unitid/UnitIdTester.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace unitidsim {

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

std::string FaultKnobs::Execute(const std::string& verb, const std::vector<std::string>& args,
                                std::size_t maxSplit)
{
    long n = 0;
    if (verb == "DROP" && args.size() == 1) {
        if (Upper(args[0]) == "ALL")
            drop = -1;
        else if (Upper(args[0]) == "OFF")
            drop = 0;
        else if (ParseCount(args[0], 1, 1000000, n))
            drop = n;
        else
            return "ERR DROP takes n, ALL or OFF";
        return "OK";
    }
    if ((verb == "GARBLE" || verb == "GLUE") && args.size() == 1 &&
        (Upper(args[0]) == "ON" || Upper(args[0]) == "OFF")) {
        (verb == "GARBLE" ? garble : glue) = Upper(args[0]) == "ON";
        return "OK";
    }
    if (verb == "SPLIT" && args.size() == 1) {
        if (Upper(args[0]) == "OFF")
            split = 0;
        else if (ParseCount(args[0], 1, long(maxSplit), n))
            split = std::size_t(n);
        else
            return "ERR SPLIT takes 1 to " + std::to_string(maxSplit) + " or OFF";
        return "OK";
    }
    if (verb == "DELAY" && args.size() == 1 && ParseCount(args[0], 0, 60000, n)) {
        delayMs = int(n);
        return "OK";
    }
    if (verb == "HANGUP" && args.size() == 1 && ParseCount(args[0], 0, 1000000, n)) {
        hangUpAfter = n;
        return "OK";
    }
    return "";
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

std::string ExecuteHousekeeping(const ControlCommand& command, const std::string& name,
                                std::atomic<bool>& quit, BoundedLog& log)
{
    const auto& args = command.args;
    if (command.verb == "PING" && args.empty()) return "OK " + name;
    if (command.verb == "QUIT" && args.empty()) {
        quit = true;
        return "OK";
    }
    if (command.verb == "LOG") {
        if (args.empty()) return log.Listing();
        if (args.size() == 1 && Upper(args[0]) == "CLEAR") {
            log.Clear();
            return "OK";
        }
        return "ERR LOG takes nothing or CLEAR";
    }
    return "";
}

std::string SendBytes(const std::string& rest, const std::function<bool(const std::string&)>& write)
{
    std::string bytes;
    if (rest.empty() || !UnitIdTester::Unescape(rest, bytes))
        return "ERR SEND takes bytes, with \\0 \\r \\n \\t \\\\ \\xHH";
    return write(bytes) ? "OK " + std::to_string(bytes.size())
                        : "ERR the line did not take the bytes";
}

}  // namespace unitidsim

#include "sim/unitid/LineSimSupport.h"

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

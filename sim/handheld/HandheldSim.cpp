/*
 * Turns control commands into scans written to the line, each followed by the current ending, and
 * counts them. Execute handles its own verbs first and passes the others to the shared line code,
 * whose knobs also act on each scan.
 */
#include "sim/handheld/HandheldSim.h"

#include "sim/unitid/UnitIdTester.h"

namespace handheldsim {

std::string Handheld::Execute(const std::string& text)
{
    const unitidsim::ControlCommand command = unitidsim::SplitCommand(text);
    const std::string& verb = command.verb;
    if (verb == "SCAN" || verb == "SCANS") {
        // SCAN text: one scan; SCANS a|b|c: several, one after the other. "SCAN" alone is an
        // empty scan, a lone CR.
        std::string bytes;
        if (!unitidsim::UnitIdTester::Unescape(command.rest, bytes) ||
            bytes.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return "ERR " + verb + " takes a text without line ends";
        std::vector<std::string> scans;
        if (verb == "SCAN") {
            scans.push_back(bytes);
        } else {
            std::size_t at = 0;
            // Empty parts count as scans: "a||b" gives "a", an empty scan and "b".
            for (std::size_t bar; (bar = bytes.find('|', at)) != std::string::npos; at = bar + 1)
                scans.push_back(bytes.substr(at, bar - at));
            scans.push_back(bytes.substr(at));
        }
        std::string ending;
        {
            // The ending is copied and the lock released before sending, since Reply may sleep for
            // the delay knob. All scans of one command thus share one ending, and the count
            // includes scans that a knob later drops.
            std::lock_guard<std::mutex> lock(mutex_);
            ending = ending_;
            scans_ += scans.size();
        }
        for (const auto& s : scans) line_.Reply(s + ending);
        return "OK " + std::to_string(scans.size());
    }
    if (verb == "ENDING" && command.args.size() == 1) {
        const std::string e = unitidsim::Upper(command.args[0]);
        if (e != "CR" && e != "CRLF") return "ERR ENDING takes CR or CRLF";
        std::lock_guard<std::mutex> lock(mutex_);
        // Only these two values are ever stored, which lets STATUS tell them apart by comparing
        // with a lone CR.
        ending_ = e == "CR" ? "\r" : "\r\n";
        return "OK";
    }
    if (verb == "STATUS" && command.args.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        return "OK scans=" + std::to_string(scans_) +
               " ending=" + (ending_ == "\r" ? "CR" : "CRLF");
    }
    const std::string common = line_.ExecuteCommon(text, "handheld");
    return common.empty() ? "ERR unknown command" : common;
}

}  // namespace handheldsim

/*
 * Cuts the bytes a serial line delivers into commands at each LF, answers a trigger with a
 * scripted label or "NoRead", and lets control commands replace the script. Received bytes go
 * through Bytes to Command, and replies leave through line_.Reply, where the fault knobs apply.
 * Execute changes the same labels and counters, so both paths take mutex_ around them.
 */
#include "sim/detapescanner/DetapeScannerSim.h"

#include "sim/unitid/UnitIdTester.h"

namespace detapesim {

DetapeScanner::DetapeScanner(int farFd)
    : line_(farFd, [this](const std::string& bytes) { Bytes(bytes); })
{
}

DetapeScanner::~DetapeScanner() = default;

void DetapeScanner::Bytes(const std::string& bytes)
{
    // Commands are collected under the lock and run after it is released, because Command locks
    // mutex_ itself and a std::mutex cannot be taken twice by one thread.
    std::vector<std::string> commands;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const char c : bytes) {
            if (c == '\n') {
                if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
                commands.push_back(pending_);
                pending_.clear();
            } else if (pending_.size() < MaxCommand) {
                // Bytes past MaxCommand are dropped until the next LF, so an overlong command
                // still runs, cut to its first 4096 bytes.
                pending_.push_back(c);
            }
        }
    }
    for (const auto& c : commands) Command(c);
}

void DetapeScanner::Command(const std::string& command)
{
    line_.Log("CMD " + unitidsim::UnitIdTester::Escape(command));
    std::string reply;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (command == "||>TRIGGER ON") {
            ++triggers_;
            if (noReads_ > 0) {
                --noReads_;
                reply = "NoRead\n";
            } else {
                // labels_ is never empty, so the modulo is defined: with three labels and next_ at
                // 4, the label at index 1 goes out. A NoRead leaves next_ alone, so no label is
                // skipped.
                reply = labels_[next_ % labels_.size()] + "\n";
                ++next_;
            }
        } else if (command == "||>SET LIGHT.AIMER 1" || command == "||>SET LIGHT.AIMER 0") {
            aimer_ = command.back() == '1';
        }
    }
    if (!reply.empty()) line_.Reply(reply);
}

std::string DetapeScanner::Execute(const std::string& text)
{
    const unitidsim::ControlCommand command = unitidsim::SplitCommand(text);
    const std::string& verb = command.verb;
    long n = 0;
    if (verb == "LABEL" || verb == "LABELS") {
        // LABEL text: every trigger gets it; LABELS a;b;c: taken in turn (the labels hold "|").
        std::string bytes;
        if (command.rest.empty() || !unitidsim::UnitIdTester::Unescape(command.rest, bytes) ||
            bytes.find_first_of(std::string("\n\0", 2)) != std::string::npos)
            return "ERR " + verb + " takes a text without line feeds";
        std::lock_guard<std::mutex> lock(mutex_);
        labels_.clear();
        if (verb == "LABEL") {
            labels_.push_back(bytes);
        } else {
            std::size_t at = 0;
            // Each pass takes the text before a ';' and the tail is added after the loop, so "a;b"
            // gives two labels and "a;" gives "a" and an empty one.
            for (std::size_t s; (s = bytes.find(';', at)) != std::string::npos; at = s + 1)
                labels_.push_back(bytes.substr(at, s - at));
            labels_.push_back(bytes.substr(at));
        }
        next_ = 0;
        return "OK";
    }
    if (verb == "NOREAD" && command.args.size() == 1 &&
        unitidsim::ParseCount(command.args[0], 0, 1000000, n)) {
        std::lock_guard<std::mutex> lock(mutex_);
        noReads_ = n;
        return "OK";
    }
    if (verb == "STATUS" && command.args.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        return "OK triggers=" + std::to_string(triggers_) + " noread=" + std::to_string(noReads_) +
               " aimer=" + (aimer_ ? "on" : "off");
    }
    const std::string common = line_.ExecuteCommon(text, "detapescanner");
    return common.empty() ? "ERR unknown command" : common;
}

}  // namespace detapesim

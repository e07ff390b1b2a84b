/*
 * Plays a label reader on a serial line, with one thread that reads and answers while control
 * commands change its script from outside. Bytes go from Loop, which cuts them into commands, to
 * Command, which picks the answer, and on to Reply, which applies the fault knobs and writes. The
 * script, counters and knobs are guarded by mutex_, and writing to the line by writeMutex_. The
 * two are not held together, so a delayed or split write does not hold up commands that need only
 * the state.
 */
#include "sim/reelscanner/ReelScannerSim.h"

#include "sim/unitid/LineSimSupport.h"
#include "sim/unitid/UnitIdTester.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include <poll.h>
#include <unistd.h>

namespace reelscansim {
namespace {

using unitidsim::ParseCount;
using unitidsim::Upper;

constexpr char kSyn = 22;
constexpr char kCr = 13;

std::string Escape(const std::string& bytes) { return unitidsim::UnitIdTester::Escape(bytes); }

}  // namespace

// The thread starts last, because Loop uses wakeFd_ as soon as it runs.
ReelScanner::ReelScanner(int farFd, Kind kind, std::function<void()> hangUp)
    : fd_(farFd), kind_(kind), hangUp_(std::move(hangUp))
{
    wakeFd_ = softplc::OpenWakeFd();
    thread_ = std::thread([this] { Loop(); });
}

// Loop works on this object's members, so the thread has to be stopped before they are destroyed.
ReelScanner::~ReelScanner() { softplc::StopLineThread(stop_, wakeFd_, thread_); }

// Each caller already holds mutex_. Locking it again in here would deadlock, as std::mutex is not
// recursive.
void ReelScanner::AddLogLocked(const std::string& entry) { log_.Add(entry); }

std::vector<std::string> ReelScanner::Log() const { return log_.Entries(); }

// Waits without mutex_; holding it would keep the line thread from adding the very entries waited
// for.
bool ReelScanner::WaitForLog(std::size_t count, std::chrono::milliseconds timeout) const
{
    return log_.WaitFor(count, timeout);
}

void ReelScanner::Loop()
{
    while (!stop_) {
        const std::string bytes = softplc::ReadLineBytes(fd_, wakeFd_);
        // An empty read goes back to the loop condition, so that stop_ is seen.
        if (bytes.empty()) continue;
        // Commands are collected under the lock and run after it is released, because Command
        // takes mutex_ itself. One read may complete several commands, and a partial one stays in
        // pending_ for the next read.
        std::vector<std::string> commands;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // After a hang-up, bytes are still read but thrown away, so no command is logged or
            // answered.
            if (hungUp_) continue;
            for (const char c : bytes) {
                // A "<" always starts afresh, so "<K<H>" yields just "<H>", and a ">" with nothing
                // open is ignored.
                if (kind_ == Kind::Microscan) {
                    // "<...>" commands; bytes outside brackets are noise.
                    if (c == '<')
                        pending_ = "<";
                    else if (!pending_.empty())
                        pending_.push_back(c);
                    if (c == '>' && !pending_.empty()) {
                        commands.push_back(pending_);
                        pending_.clear();
                    }
                } else {
                    // SYN starts a command; a menu command ends at ".", the others at CR.
                    if (c == kSyn) pending_.clear();
                    pending_.push_back(c);
                    // The second byte tells a menu command, but only from three bytes on, so a CR
                    // in third place belongs to the menu prefix and does not end the command. SYN
                    // T CR is complete at its third byte, while SYN M CR TRGSTO?. runs on to the
                    // dot.
                    const bool menu = pending_.size() >= 3 && pending_[1] == 'M';
                    if ((menu && pending_.size() > 3 && c == '.') ||
                        (!menu && c == kCr && pending_.size() > 2)) {
                        commands.push_back(pending_);
                        pending_.clear();
                    }
                }
                // Keeps a line that never ends a command from growing the buffer without limit:
                // byte 4097 discards it all, and the log keeps the first 40 bytes.
                if (pending_.size() > MaxLine) {
                    AddLogLocked("OVERLONG " + Escape(pending_.substr(0, 40)));
                    pending_.clear();
                }
            }
        }
        for (const auto& c : commands) Command(c);
    }
}

// Works out the answer under mutex_ and calls Reply after releasing it, since Reply locks the same
// mutex. An empty reply means that nothing is sent.
void ReelScanner::Command(const std::string& command)
{
    std::string reply;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        AddLogLocked("CMD " + Escape(command));
        bool trigger = false;
        if (kind_ == Kind::Microscan) {
            // A Microscan reads on a serial trigger only while it is enabled ("<H>", off with
            // "<I>") and in serial-trigger mode ("<KE>", off with "<KF>"); any other trigger is
            // ignored, as the reader itself would.
            if (command == "<#a>") {
                reply = "<#a/0000>\r\n";
            } else if (command == "<H>" || command == "<I>") {
                // Switching commands are logged but get no answer.
                enabled_ = command == "<H>";
            } else if (command == "<KE>" || command == "<KF>") {
                serialTrigger_ = command == "<KE>";
            } else if (command == std::string("<\x1d>") || command == "<~>") {
                trigger = enabled_ && serialTrigger_;
                if (!trigger)
                    AddLogLocked(std::string("IGNORED ") +
                                 (enabled_ ? "no serial trigger" : "disabled"));
            }
        } else if (command.size() >= 3 && command[1] == 'M') {
            // Skips the three prefix bytes; what is left still ends in the dot that closed the
            // command.
            const std::string body = command.substr(3);
            if (body == "TRGSTO?.") {
                reply = "TRGSTO" + std::to_string(timeoutMs_) + "\x06.";
            } else if (body.rfind("TRGSTO", 0) == 0) {
                long ms = 0;
                // Cuts off the six letters and the closing dot: "TRGSTO3000." has 11 characters,
                // so 4 are taken from position 6, "3000". A refused value gets a NAK and leaves
                // timeoutMs_ alone. The number is only stored and reported; no read here waits for
                // it.
                if (ParseCount(body.substr(6, body.size() - 7), 0, 300000, ms)) {
                    timeoutMs_ = unsigned(ms);
                    reply = "TRGSTO" + std::to_string(ms) + "\x06.";
                } else {
                    reply = "TRGSTO\x15.";
                }
            }
        } else if (command.size() >= 2 && command[1] == 'T') {
            trigger = true;
        }
        // Silence is checked before no-reads and labels and uses up neither. With SILENT 1 and
        // NOREAD 1 set, the first trigger gets nothing, the second a no-read and the third the
        // next label.
        if (trigger && silentTriggers_ > 0) {
            // A read that never ends: no label, no no-read (replies to other commands still go).
            ++triggers_;
            --silentTriggers_;
            AddLogLocked("SILENT");
            return;
        }
        if (trigger) {
            ++triggers_;
            if (noReads_ > 0) {
                --noReads_;
                reply = kind_ == Kind::Microscan ? "NOREAD\r\n" : "NoRead\r\n";
            } else {
                // The list has at least one entry from the start and after every LABEL or LABELS,
                // so the remainder never divides by zero. Two labels A and B go out as A, B, A and
                // so on.
                reply = labels_[nextLabel_ % labels_.size()] + "\r\n";
                ++nextLabel_;
            }
        }
        if (reply.empty()) return;
        // A positive count runs down to 0, while a negative one drops replies until the knob is
        // changed. The reply is dropped after it was chosen, so its label or no-read is used up
        // all the same.
        if (knobs_.drop != 0) {
            if (knobs_.drop > 0) --knobs_.drop;
            AddLogLocked("DROPPED " + Escape(reply));
            return;
        }
    }
    Reply(std::move(reply));
}

// Runs on the line thread. The knobs are applied and copied under mutex_, and the slow part,
// waiting and writing, follows under writeMutex_ alone.
void ReelScanner::Reply(std::string reply)
{
    std::size_t split;
    int delay;
    bool hangUpNow = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Every second byte is replaced, and the first and last are kept: "NOREAD\r\n" becomes
        // "N?R?A?\r\n".
        if (knobs_.garble)
            for (std::size_t i = 1; i + 1 < reply.size(); i += 2) reply[i] = '?';
        AddLogLocked("REPLY " + Escape(reply));
        ++replies_;
        // A held reply is already logged and counted, though nothing has been written. The next
        // one goes out behind it in one piece, even if the knob was switched off in between.
        if (knobs_.glue && glued_.empty()) {
            glued_ = reply;
            return;
        }
        reply = glued_ + reply;
        glued_.clear();
        split = knobs_.split;
        delay = knobs_.delayMs;
        // The test is "at least", because the count may already be past the limit, either when the
        // knob is set late or when the reply that reached it was held back. hungUp_ stops later
        // commands, but this reply still goes out.
        if (knobs_.hangUpAfter > 0 && long(replies_) >= knobs_.hangUpAfter) {
            hungUp_ = true;
            hangUpNow = true;
            AddLogLocked("HANGUP");
        }
    }
    // Held through the delay and all the pieces, so bytes from SEND cannot land in the middle of a
    // reply.
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    unitidsim::WriteSplit(fd_, reply, split, 20, stop_);
    // Called after the write, so the last reply goes out first. It runs on the line thread with
    // writeMutex_ held, so a callback that executed SEND on this scanner would deadlock.
    if (hangUpNow && hangUp_) hangUp_();
}

bool ReelScanner::WriteAll(const std::string& bytes)
{
    return unitidsim::WriteAll(fd_, bytes.data(), bytes.size(), stop_);
}

std::string ReelScanner::Execute(const std::string& line)
{
    const unitidsim::ControlCommand command = unitidsim::SplitCommand(line);
    const std::string& verb = command.verb;
    const std::vector<std::string>& args = command.args;
    const std::string& rest = command.rest;
    // SEND is handled before mutex_ is taken, because it writes to the line and needs only
    // writeMutex_.
    if (verb == "SEND") {
        std::lock_guard<std::mutex> lock(writeMutex_);
        return unitidsim::SendBytes(rest,
                                    [this](const std::string& bytes) { return WriteAll(bytes); });
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty result means the verb was not a housekeeping one and is tried as a reader command.
    const std::string common = unitidsim::ExecuteHousekeeping(command, "reelscanner", quit_, log_);
    if (!common.empty()) return common;
    return ExecuteLocked(verb, args, rest);
}

// The caller holds mutex_. A verb with a wrong or out-of-range argument fails its own test and
// falls through to the ones below.
std::string ReelScanner::ExecuteLocked(const std::string& verb,
                                       const std::vector<std::string>& args,
                                       const std::string& rest)
{
    long n = 0;
    if (verb == "LABEL" || verb == "LABELS") {
        // LABEL text: the one label every trigger gets; LABELS a|b|c: taken in turn.
        std::string bytes;
        if (rest.empty() || !unitidsim::UnitIdTester::Unescape(rest, bytes) ||
            bytes.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return "ERR " + verb + " takes a text without line ends";
        labels_.clear();
        if (verb == "LABEL") {
            labels_.push_back(bytes);
        } else {
            std::size_t at = 0;
            for (std::size_t bar; (bar = bytes.find('|', at)) != std::string::npos; at = bar + 1)
                labels_.push_back(bytes.substr(at, bar - at));
            // The text after the last bar is a label too, even when empty: "A|B|" gives A, B and
            // an empty label.
            labels_.push_back(bytes.substr(at));
        }
        // A new list starts from its first label, wherever the old one stood.
        nextLabel_ = 0;
        return "OK";
    }
    if (verb == "NOREAD" && args.size() == 1 && ParseCount(args[0], 0, 1000000, n)) {
        noReads_ = n;
        return "OK";
    }
    if (verb == "SILENT" && args.size() == 1 && ParseCount(args[0], 0, 1000000, n)) {
        silentTriggers_ = n;
        return "OK";
    }
    if (std::string knob = knobs_.Execute(verb, args, MaxLine); !knob.empty()) return knob;
    if (verb == "STATUS" && args.empty()) {
        return "OK kind=" + std::string(kind_ == Kind::Microscan ? "microscan" : "honeywell") +
               " triggers=" + std::to_string(triggers_) + " replies=" + std::to_string(replies_) +
               " noread=" + std::to_string(noReads_) + " trgsto=" + std::to_string(timeoutMs_) +
               " enabled=" + (enabled_ ? "1" : "0") +
               " serialtrigger=" + (serialTrigger_ ? "1" : "0");
    }
    return "ERR unknown command";
}

// Stops at the first command whose reply does not begin with "OK"; those before it stay in effect.
std::string ApplyOptions(ReelScanner& scanner, const std::vector<std::string>& commands)
{
    for (const auto& c : commands)
        if (scanner.Execute(c).rfind("OK", 0) != 0) return c;
    return "";
}

}  // namespace reelscansim

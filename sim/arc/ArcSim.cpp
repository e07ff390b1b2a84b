/*
 * Answers framed requests arriving on a file descriptor and lets a control line change how the
 * answers go wrong. A background thread cuts the byte stream into frames, picks a reply by the
 * form of the request, then applies the dropping, garbling, gluing, delay and splitting currently
 * set. Execute changes those settings from the caller's side. One mutex guards settings, log and
 * framing state, the other keeps writes whole; the two are not held together.
 */
#include "sim/arc/ArcSim.h"

#include "sim/unitid/UnitIdTester.h"

#include <poll.h>
#include <unistd.h>

namespace arcsim {

using unitidsim::ParseCount;
using unitidsim::Upper;

ArcSim::ArcSim(int farFd) : fd_(farFd)
{
    // The wake descriptor must exist before the thread starts, because Loop reads it at once.
    wakeFd_ = softplc::OpenWakeFd();
    thread_ = std::thread([this] { Loop(); });
}

ArcSim::~ArcSim() { softplc::StopLineThread(stop_, wakeFd_, thread_); }

// A frame runs from ESC to CR LF, and bytes outside one are ignored. The partial frame is kept
// between reads, so a request may arrive in pieces; a new ESC discards whatever was pending.
void ArcSim::Loop()
{
    while (!stop_) {
        const std::string bytes = softplc::ReadLineBytes(fd_, wakeFd_);
        if (bytes.empty()) continue;
        // Complete frames are collected first and handled after the lock is released: Frame takes
        // the same non-recursive mutex and would deadlock inside this block.
        std::vector<std::string> frames;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const char c : bytes) {
                if (c == '\x1b') {
                    pending_.clear();
                    inFrame_ = true;
                } else if (inFrame_) {
                    pending_.push_back(c);
                    if (pending_.size() >= 2 &&
                        pending_.compare(pending_.size() - 2, 2, "\r\n") == 0) {
                        frames.push_back(pending_.substr(0, pending_.size() - 2));
                        pending_.clear();
                        inFrame_ = false;
                    } else if (pending_.size() > MaxFrame) {
                        log_.Add("OVERLONG " +
                                 unitidsim::UnitIdTester::Escape(pending_.substr(0, 40)));
                        pending_.clear();
                        inFrame_ = false;
                    }
                }
            }
        }
        for (const auto& f : frames) Frame(f);
    }
}

// A new-reel request: the label text, ";", the leader and ";", the trailer, both unsigned
// decimal numbers without leading zeros.
bool ArcSim::IsNewReel(const std::string& payload)
{
    const auto number = [](const std::string& text) {
        return !text.empty() && text.size() <= 9 &&
               text.find_first_not_of("0123456789") == std::string::npos &&
               (text == "0" || text[0] != '0');
    };
    // Searching from the right lets the label itself contain semicolons: "A;B;12;5" gives label
    // "A;B", leader 12, trailer 5. The test for 0 also keeps second - 1 from wrapping round.
    const std::size_t second = payload.rfind(';');
    if (second == std::string::npos || second == 0) return false;
    const std::size_t first = payload.rfind(';', second - 1);
    if (first == std::string::npos || first == 0) return false;
    return number(payload.substr(first + 1, second - first - 1)) &&
           number(payload.substr(second + 1));
}

void ArcSim::Frame(const std::string& payload)
{
    std::string reply;
    std::size_t split;
    int delay;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.Add("FRAME " + unitidsim::UnitIdTester::Escape(payload));
        if (payload == "EndReel") {
            reply = "EndReel " + status_;
        } else if (payload.size() > 13 && payload.ends_with(";BarcodeInfo?")) {
            reply = "BarcodeInfo " + payload.substr(0, payload.size() - 13);
        } else if (payload.size() > 9 && payload.ends_with(";Summary?")) {
            reply = "Summary " + payload.substr(0, payload.size() - 9);
        } else if (IsNewReel(payload)) {
            reply = "NewReel " + status_;
        } else {
            // Not a request of the changer's: it answers nothing, and the station's wait ends
            // by its own time-out.
            log_.Add("REFUSED " + unitidsim::UnitIdTester::Escape(payload));
            return;
        }
        // With HANGUP 3 three replies pass and the next request sets drop_ to -1, which lasts
        // until a DROP command changes it. HANGUP 0 ends the counting but does not lift a silence
        // already begun.
        if (silentAfter_ > 0 && long(replies_) >= silentAfter_) drop_ = -1;
        if (drop_ != 0) {
            if (drop_ > 0) --drop_;
            log_.Add("DROPPED " + unitidsim::UnitIdTester::Escape(reply));
            return;
        }
        // Garbling precedes the terminating NUL, so the terminator survives: "Summary X" becomes
        // "S?m?a?y?X".
        if (garble_)
            for (std::size_t i = 1; i < reply.size(); i += 2) reply[i] = '?';
        reply.push_back('\0');
        ++replies_;
        log_.Add("REPLY " + unitidsim::UnitIdTester::Escape(reply));
        // The first reply is held back and leaves in front of the next one, in a single write. It
        // is already counted and logged as a reply here.
        if (glue_ && glued_.empty()) {
            glued_ = reply;
            return;
        }
        reply = glued_ + reply;
        glued_.clear();
        split = split_;
        delay = delayMs_;
    }
    // Held through the delay too, so bytes from SEND cannot land inside a split reply. Settings
    // can still be changed meanwhile, as mutex_ is free.
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    unitidsim::WriteSplit(fd_, reply, split, 20, stop_);
}

std::string ArcSim::Execute(const std::string& line)
{
    const unitidsim::ControlCommand c = unitidsim::SplitCommand(line);
    const auto& args = c.args;
    long n = 0;
    if (c.verb == "SEND") {
        std::lock_guard<std::mutex> lock(writeMutex_);
        return unitidsim::SendBytes(c.rest, [this](const std::string& bytes) {
            return unitidsim::WriteAll(fd_, bytes.data(), bytes.size(), stop_);
        });
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string common = unitidsim::ExecuteHousekeeping(c, "arc", quit_, log_);
    if (!common.empty()) return common;
    // A NUL is refused because it ends each reply. The explicit length 1 matters: a plain "\0"
    // literal would make an empty search set that matches nothing.
    if (c.verb == "STATUS" && args.size() == 1 && args[0].size() <= 16 &&
        args[0].find_first_of(std::string("\0", 1)) == std::string::npos) {
        status_ = args[0];
        return "OK";
    }
    if (c.verb == "DROP" && args.size() == 1) {
        if (Upper(args[0]) == "ALL")
            drop_ = -1;
        else if (Upper(args[0]) == "OFF")
            drop_ = 0;
        else if (ParseCount(args[0], 1, 1000000, n))
            drop_ = n;
        else
            return "ERR DROP takes n, ALL or OFF";
        return "OK";
    }
    if ((c.verb == "GARBLE" || c.verb == "GLUE") && args.size() == 1 &&
        (Upper(args[0]) == "ON" || Upper(args[0]) == "OFF")) {
        (c.verb == "GARBLE" ? garble_ : glue_) = Upper(args[0]) == "ON";
        return "OK";
    }
    if (c.verb == "SPLIT" && args.size() == 1) {
        if (Upper(args[0]) == "OFF")
            split_ = 0;
        else if (ParseCount(args[0], 1, long(MaxFrame), n))
            split_ = std::size_t(n);
        else
            return "ERR SPLIT takes 1 to 4096 or OFF";
        return "OK";
    }
    if (c.verb == "DELAY" && args.size() == 1 && ParseCount(args[0], 0, 60000, n)) {
        delayMs_ = int(n);
        return "OK";
    }
    if (c.verb == "HANGUP" && args.size() == 1 && ParseCount(args[0], 0, 1000000, n)) {
        silentAfter_ = n;
        return "OK";
    }
    return "ERR unknown command";
}

}  // namespace arcsim

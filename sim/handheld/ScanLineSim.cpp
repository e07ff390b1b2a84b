/*
 * Runs a thread that hands received bytes to a callback, and sends replies through the fault
 * knobs. mutex_ guards the knobs, the held reply and the hang-up state, while writeMutex_ keeps
 * writes to the line whole; Reply lets go of the first before taking the second.
 */
#include "sim/handheld/ScanLineSim.h"

#include "sim/unitid/UnitIdTester.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <unistd.h>

namespace scansim {
namespace {

using unitidsim::ParseCount;
using unitidsim::Upper;

std::string Escape(const std::string& bytes) { return unitidsim::UnitIdTester::Escape(bytes); }

}  // namespace

ScanLine::ScanLine(int farFd, std::function<void(const std::string&)> onBytes)
    : fd_(farFd), onBytes_(std::move(onBytes))
{
    wakeFd_ = softplc::OpenWakeFd();
    // The thread starts last, as Loop uses wakeFd_ and the other members at once.
    thread_ = std::thread([this] { Loop(); });
}

ScanLine::~ScanLine() { softplc::StopLineThread(stop_, wakeFd_, thread_); }

void ScanLine::Loop()
{
    while (!stop_) {
        const std::string bytes = softplc::ReadLineBytes(fd_, wakeFd_);
        if (bytes.empty()) continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (hungUp_) continue;
        }
        // Called without mutex_, because the callback may call Reply, which locks it.
        if (onBytes_) onBytes_(bytes);
    }
}

void ScanLine::Reply(std::string reply)
{
    std::size_t split;
    int delay;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (hungUp_) {
            log_.Add("SILENT " + Escape(reply));
            return;
        }
        if (knobs_.drop != 0) {
            // A negative count is not decremented, so it drops replies until the knob changes.
            // Dropped replies do not count towards the hang-up.
            if (knobs_.drop > 0) --knobs_.drop;
            log_.Add("DROPPED " + Escape(reply));
            return;
        }
        // Every second byte is replaced, sparing the first and last: "NoRead" LF becomes "N?R?a?"
        // LF.
        if (knobs_.garble)
            for (std::size_t i = 1; i + 1 < reply.size(); i += 2) reply[i] = '?';
        log_.Add("REPLY " + Escape(reply));
        ++replies_;
        // The reply that reaches the limit still passes on below; with a limit of 2, the third is
        // the first one logged as SILENT.
        if (knobs_.hangUpAfter > 0 && long(replies_) >= knobs_.hangUpAfter) {
            hungUp_ = true;
            log_.Add("HANGUP");
        }
        // The first reply waits in glued_ and the next goes out joined to it, even if glue was
        // switched off in between.
        if (knobs_.glue && glued_.empty()) {
            glued_ = reply;
            return;
        }
        reply = glued_ + reply;
        glued_.clear();
        split = knobs_.split;
        delay = knobs_.delayMs;
    }
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    unitidsim::WriteSplit(fd_, reply, split, 20, stop_);
}

std::string ScanLine::ExecuteCommon(const std::string& line, const char* name)
{
    const unitidsim::ControlCommand command = unitidsim::SplitCommand(line);
    const std::string& verb = command.verb;
    const std::vector<std::string>& args = command.args;
    const std::string common = unitidsim::ExecuteHousekeeping(command, name, quit_, log_);
    if (!common.empty()) return common;
    if (verb == "SEND") {
        // SEND writes its bytes past the knobs and the hang-up, but waits for a reply being
        // written so the two do not mix.
        std::lock_guard<std::mutex> lock(writeMutex_);
        return unitidsim::SendBytes(command.rest, [this](const std::string& bytes) {
            return unitidsim::WriteAll(fd_, bytes.data(), bytes.size(), stop_);
        });
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return knobs_.Execute(verb, args, 4096);
}

}  // namespace scansim

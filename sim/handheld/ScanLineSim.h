#pragma once
#include "sim/softplc/PtySimProgram.h"
#include "sim/unitid/LineSimSupport.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scansim {

// A barcode reader at the far end of a serial line: what the handheld and the detape reader
// simulators share. It writes replies with the fault knobs (delay, drop, garble, split, glue,
// hang-up after n replies), logs what it saw and did, and takes the knobs' control commands. A
// reader that listens to its line gets each byte run through OnBytes on its own thread.
class ScanLine {
public:
    static constexpr std::size_t MaxLog = 10000;

    // Serves farFd (not owned, non-blocking) on a thread of its own.
    ScanLine(int farFd, std::function<void(const std::string&)> onBytes = {});
    ~ScanLine();
    ScanLine(const ScanLine&) = delete;
    ScanLine& operator=(const ScanLine&) = delete;

    // One reply through the knobs.
    void Reply(std::string reply);
    void Log(const std::string& entry) { log_.Add(entry); }
    std::vector<std::string> LogEntries() const { return log_.Entries(); }
    bool WaitForLog(std::size_t count,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        return log_.WaitFor(count, timeout);
    }
    bool QuitRequested() const { return quit_; }
    // The knob and common commands (PING, QUIT, LOG, DROP, GARBLE, GLUE, SPLIT, DELAY, HANGUP,
    // SEND); "" when the verb is not one of them.
    std::string ExecuteCommon(const std::string& line, const char* name);

private:
    void Loop();

    const int fd_;
    std::function<void(const std::string&)> onBytes_;
    int wakeFd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> quit_{false};
    unitidsim::BoundedLog log_{MaxLog};

    std::mutex mutex_;  // the knobs
    unitidsim::FaultKnobs knobs_;
    std::string glued_;
    bool hungUp_ = false;
    unsigned long replies_ = 0;
    std::mutex writeMutex_;
    std::thread thread_;
};

// The readers are served by the shared pty program (sim/softplc/PtySimProgram.h).
using Simulator = softplc::Simulator;

}  // namespace scansim

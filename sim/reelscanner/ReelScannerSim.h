#pragma once
#include "sim/unitid/LineSimSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace reelscansim {

// A tape station's fixed reel-label reader at the far end of a serial line: a Microscan or a
// Honeywell. It answers status and "TRGSTO" menu requests, and each trigger (a Microscan's only
// once enabled and in serial-trigger mode) with the next of its
// scripted labels, with a no-read while no-reads are still asked for, or with silence while
// replies are dropped. Fault knobs delay, garble, split or glue replies, or hang the line up
// after a number of them. README.md lists the control commands (Execute).
class ReelScanner {
public:
    enum class Kind { Microscan, Honeywell };
    static constexpr std::size_t MaxLine = 4096;
    static constexpr std::size_t MaxLog = 10000;

    // Serves farFd (not owned, non-blocking) on a thread of its own. hangUp, when given, is
    // called once the hang-up knob's count of replies has gone out (a test pulls its cable).
    ReelScanner(int farFd, Kind kind, std::function<void()> hangUp = {});
    ~ReelScanner();
    ReelScanner(const ReelScanner&) = delete;
    ReelScanner& operator=(const ReelScanner&) = delete;

    // One control command; the reply's last line starts with "OK" or "ERR". Safe from any
    // thread.
    std::string Execute(const std::string& line);

    std::vector<std::string> Log() const;
    bool WaitForLog(std::size_t count,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool QuitRequested() const { return quit_; }

private:
    void Loop();
    void Command(const std::string& command);
    void Reply(std::string reply);
    bool WriteAll(const std::string& bytes);
    void AddLogLocked(const std::string& entry);
    std::string ExecuteLocked(const std::string& verb, const std::vector<std::string>& args,
                              const std::string& rest);

    const int fd_;
    const Kind kind_;
    std::function<void()> hangUp_;
    int wakeFd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> quit_{false};

    mutable std::mutex mutex_;
    unitidsim::BoundedLog log_{MaxLog};
    std::string pending_;
    std::vector<std::string> labels_{"REEL-LABEL"};
    std::size_t nextLabel_ = 0;
    long noReads_ = 0;
    long silentTriggers_ = 0;  // the next triggers the reader does not answer
    unitidsim::FaultKnobs knobs_;
    std::string glued_;  // a reply held back to go out with the next
    bool hungUp_ = false;
    unsigned long replies_ = 0;
    unsigned long triggers_ = 0;
    unsigned timeoutMs_ = 3000;
    bool enabled_ = false;        // Microscan: "<H>" seen since the last "<I>"
    bool serialTrigger_ = false;  // Microscan: "<KE>" seen since the last "<KF>"
    std::mutex writeMutex_;
    std::thread thread_;
};

// Applies the program's fault options (--noread N and the like) as control commands; the text
// of the first one refused, or "" when all were taken.
std::string ApplyOptions(ReelScanner& scanner, const std::vector<std::string>& commands);

}  // namespace reelscansim

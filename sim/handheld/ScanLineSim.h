#pragma once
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

// What a simulator program serves on its control socket.
class Simulator {
public:
    virtual ~Simulator() = default;
    // One control command; the reply's last line starts with "OK" or "ERR". Any thread.
    virtual std::string Execute(const std::string& line) = 0;
    virtual bool QuitRequested() const = 0;
};

// A simulator program: its name, help text, default control socket name and the valued options
// it adds to the common ones, each turned into a control command ("--label" -> "LABEL").
struct ProgramSpec {
    const char* name;
    const char* usage;
    const char* controlFile;
    std::vector<std::pair<std::string, std::string>> options;
};

// Parses the common options (--control, --link, --delay-ms, --drop, --garble, --split, --glue,
// --hangup-after, --help) and the program's own, opens the pty, makes the simulator on its far
// end and serves the control socket until a signal or QUIT. Unknown options and missing or
// refused values exit 2.
int RunProgram(int argc, char** argv, const ProgramSpec& spec,
               const std::function<std::unique_ptr<Simulator>(int farFd)>& make);

}  // namespace scansim

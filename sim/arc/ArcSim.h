#pragma once
#include "sim/unitid/LineSimSupport.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace arcsim {

// The automated reel changer at the far end of a serial line: each frame ESC payload CR LF is
// logged ("FRAME payload") and answered with "NewReel", "EndReel", "BarcodeInfo" or "Summary",
// a blank and the status (or text), then a NUL; a frame that is none of the four requests is
// logged ("REFUSED payload") and not answered. Knobs set the status, drop, delay, garble, split
// or glue the replies, or silence the changer after a number of them. README.md lists them.
class ArcSim {
public:
    static constexpr std::size_t MaxFrame = 4096;
    static constexpr std::size_t MaxLog = 10000;

    explicit ArcSim(int farFd);  // farFd: not owned, non-blocking
    ~ArcSim();
    ArcSim(const ArcSim&) = delete;
    ArcSim& operator=(const ArcSim&) = delete;

    std::string Execute(const std::string& line);
    std::vector<std::string> Log() const { return log_.Entries(); }
    bool WaitForLog(std::size_t count,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        return log_.WaitFor(count, timeout);
    }
    bool QuitRequested() const { return quit_; }

private:
    void Loop();
    void Frame(const std::string& payload);
    static bool IsNewReel(const std::string& payload);

    const int fd_;
    int wakeFd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> quit_{false};
    unitidsim::BoundedLog log_{MaxLog};

    std::mutex mutex_;
    std::string pending_;
    bool inFrame_ = false;
    std::string status_ = "00";
    long drop_ = 0;  // -1 all
    bool garble_ = false, glue_ = false;
    std::string glued_;
    std::size_t split_ = 0;
    int delayMs_ = 0;
    long silentAfter_ = 0;
    unsigned long replies_ = 0;
    std::mutex writeMutex_;
    std::thread thread_;
};

}  // namespace arcsim

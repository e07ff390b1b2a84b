#pragma once
#include "sim/softplc/SimProgram.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ixesim {

// The IXE tape-motor controller at the far end of a serial line. Each command arrives as STX,
// ASCII text, ETX; it is logged and answered STX ACK ETX, or STX NAK ETX when the controller
// refuses it (a text outside its command set, or a motion of an axis not enabled by "nSE"). A
// rising soft-PLC output Q16.6 (the station's remote request) is answered the same way. A home
// command "n-20" references the pin wheel of axis n (input bit 1 of the station's status byte), a
// pocket command "n+40" its pocket (bit 7); a disable "nSA" drops both. The inputs and Q16.6 are
// reached through the soft PLC's control commands (`plc`), so the simulator works beside the
// soft-PLC process or in a test. README.md lists the knobs and the control commands.
class IxeController {
public:
    using PlcCommand = std::function<std::string(const std::string& line)>;
    static constexpr std::size_t MaxCommand = 256;  // a longer frame is dropped, and logged
    static constexpr std::size_t MaxLog = 10000;

    // Serves the line on farFd (not owned, non-blocking) on a thread of its own; plc may be
    // empty (no status bits, no remote request). hangUp, when given, pulls the line (the
    // --hangup-after knob).
    IxeController(int farFd, PlcCommand plc, std::function<void()> hangUp = {});
    ~IxeController();
    IxeController(const IxeController&) = delete;
    IxeController& operator=(const IxeController&) = delete;

    // One control command; the reply's last line starts with "OK" or "ERR". Safe from any thread.
    std::string Execute(const std::string& line);

    std::vector<std::string> Log() const { return log_.Entries(); }
    bool WaitForLog(std::size_t count,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        return log_.WaitFor(count, timeout);
    }
    bool QuitRequested() const { return quit_; }

    // The status byte of axis 1 to 6 in the inputs: E5, E10, E20, E21, E22, E23.
    static int StatusByte(int axis);

private:
    void Loop();
    void Pass();
    void TakeBytes(const char* data, std::size_t n);
    void Command(const std::string& text);
    void LookAtRemote();
    std::string Refusal(const std::string& text) const;
    void Reply(const std::string& name, bool refused = false);
    std::string Plc(const std::string& line);

    const int fd_;
    PlcCommand plc_;
    std::function<void()> hangUp_;
    int wakeFd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> quit_{false};
    std::atomic<bool> lineGone_{false};  // hung up by --hangup-after
    softplc::EventLog log_{MaxLog};

    // Knobs and counters, under mutex_.
    mutable std::mutex mutex_;
    std::set<std::string> nak_, silent_;
    std::size_t split_ = 0;
    int delayMs_ = 0;
    bool garble_ = false;
    long hangupAfter_ = 0;  // 0: never
    unsigned long received_ = 0, answered_ = 0, remotes_ = 0;
    bool hungUp_ = false;

    // Line-thread state.
    bool inFrame_ = false;
    bool overlong_ = false;
    std::string frame_;
    bool remoteSeen_ = false;
    std::array<bool, 7> enabled_{};  // axis 1 to 6: "nSE" taken since the last "nSA"

    // SETTLE: the line thread's passes, counted, and the pass a caller waits for.
    std::mutex passMutex_;
    std::condition_variable passDone_;
    uint64_t passesAsked_ = 0, passesDone_ = 0;

    std::thread thread_;
};

}  // namespace ixesim

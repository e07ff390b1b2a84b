#pragma once
#include "sim/softplc/PtySimProgram.h"
#include "sim/softplc/SimProgram.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shinkosim {

// How one controller answers.
enum class Mode {
    Normal,   // as a controller does
    Refuse,   // NAK with the controller's refusal code, whatever the command
    Silent,   // takes the command, answers nothing
    Garbage,  // answers bytes that are no reply, ending in ETX
    Late,     // takes the command and holds the answer until ReleaseLate
    Split,    // sends the first half of the answer and holds the rest until ReleaseLate
};

// Six temperature controllers (addresses 1 to 6) on one serial line's far end. Each takes the
// frames of the line: STX, address 0x20 + n, sub-address 0x20, command type "P" (set) or 0x20
// (read), a four-digit data item, for a set four hexadecimal data digits, two checksum digits,
// ETX; the checksum is the two's complement of the low byte of the sum of the characters from the
// address to the last data character. A frame with a wrong checksum, sub-address or shape, or for
// an address no controller has, is not answered. A controller answers a set with ACK, address,
// checksum, ETX and a read with ACK, address, 0x20, 0x20, item, four data digits, checksum, ETX;
// it refuses with NAK, address, code, checksum, ETX: "1" for an item it does not have, "3" for a
// set value outside its limits or a limit that would leave the low limit not below the high one.
// README.md lists the control commands.
class ControllerBank {
public:
    static constexpr int Count = 6;

    struct Controller {
        int sv = 1800, high = 2000, low = 1600, pv = 25;
        Mode mode = Mode::Normal;
        char refusal = '4';
    };

    explicit ControllerBank(int farFd);  // serves farFd (not owned, non-blocking)
    ~ControllerBank();
    ControllerBank(const ControllerBank&) = delete;
    ControllerBank& operator=(const ControllerBank&) = delete;

    // Station n (1 to 6).
    Controller Get(int n) const;
    void SetPresentValue(int n, int pv);
    void SetMode(int n, Mode mode, char refusal = '4');
    // Writes every held late answer (and held rest of a split one) now; their count.
    int ReleaseLate();
    // Frames received, STX to ETX, in order.
    std::vector<std::string> Frames() const;
    // Waits (real time) until at least count frames have come.
    bool WaitForFrames(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Control commands (README.md); the reply's last line starts with "OK" or "ERR".
    std::string Execute(const std::string& line);
    bool QuitRequested() const { return quit_; }

    // The checksum of the characters, by the line's rule: two upper-case hex digits.
    static std::string Sum(const std::string& chars);

private:
    void Loop();
    void Take(char c);
    // The answer to one whole frame; "" for none.
    std::string Answer(const std::string& frame);
    void Write(const std::string& bytes);

    const int fd_;
    int wakeFd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> quit_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::array<Controller, Count> bank_{};
    std::string frame_;
    bool inFrame_ = false;
    std::vector<std::string> frames_;
    std::vector<std::string> late_;
    std::mutex writeMutex_;
    std::thread thread_;
};

}  // namespace shinkosim

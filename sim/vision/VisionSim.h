#pragma once
#include "sim/softplc/SimProgram.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace visionsim {

enum class Kind { Vitrox, Visdynamic };

// Fault knobs, set from the program's options or the control channel.
struct Knobs {
    int delayMs = 0;             // before every reply
    std::set<std::string> drop;  // command words answered with nothing
    std::set<std::string> nak;   // command words answered with NG
    bool garble = false;         // every reply's second byte becomes '?'
    std::size_t split = 0;       // replies written in pieces of this many bytes (0: whole)
    bool glue = false;           // all frames of one answer in one write
    long hangupAfter = -1;       // the line is hung up after this many replies (-1: never)
};

// A vision system at the far end of a serial line. Vitrox: answers "<LD,..>", "<NEW,..>",
// "<END,..>" (then the summary between SOH and STX), "<LDBARCODE>", "<RUN..>" and "<STOP..>",
// and refuses (NG) a frame of the wrong shape and an end lot with no lot open;
// sends unit IDs, yield limits and LYRP when told. Visdynamic: answers every "Q" frame with
// "QS" and "Y" with "YS"; sends the over-reject alarms VT and VS when told and logs the "T" and
// "S" the station answers. Control commands (Execute) come from the program's control socket or
// from a test; README.md lists them.
class VisionSim {
public:
    static constexpr std::size_t MaxFrame = 4096;  // a longer frame is dropped, and logged
    static constexpr std::size_t MaxLog = 10000;

    // Serves the line on farFd (not owned, non-blocking) on a thread of its own. hangUp closes
    // the far end (the owner's), called at most once.
    VisionSim(int farFd, Kind kind, Knobs knobs = {}, std::function<void()> hangUp = {});
    ~VisionSim();
    VisionSim(const VisionSim&) = delete;
    VisionSim& operator=(const VisionSim&) = delete;

    // One control command; the reply's last line starts with "OK" or "ERR". Safe from any thread.
    std::string Execute(const std::string& line);

    // Each frame received, escaped ("<NEW,LOT7,0,0>", "\x01QR1LOT7\x02"), and each event
    // ("DROPPED ...", "HANGUP").
    std::vector<std::string> Log() const;
    bool WaitForLog(std::size_t count,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Until the log holds at least count copies of entry ("DROPPED NEW": the vision has read, and
    // dropped, that many new lots).
    bool WaitForLog(const std::string& entry, std::size_t count,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool QuitRequested() const { return quit_; }

    // Parses a knob option (its name without the dashes: "delay-ms", "drop", "nak", "split",
    // "hangup-after"; "garble" and "glue" take "on" or "off"); false for a bad value.
    static bool SetKnob(Knobs& knobs, const std::string& name, const std::string& value);

private:
    void Loop();
    void Received(const std::string& frame);
    std::vector<std::string> AnswerVitrox(const std::string& frame, std::string& word);
    std::vector<std::string> AnswerVisdynamic(const std::string& frame, std::string& word);
    void Reply(std::vector<std::string> frames);
    bool WriteAll(const char* data, std::size_t size);
    void AddLogLocked(const std::string& entry);

    const int fd_;
    const Kind kind_;
    std::function<void()> hangUp_;
    int wakeFd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> quit_{false};
    std::atomic<bool> hungUp_{false};

    mutable std::mutex mutex_;
    softplc::EventLog log_{MaxLog};
    Knobs knobs_;
    std::string pending_;
    bool overlong_ = false;
    std::string summary_ = "Lot Summary\r\nInput: 0\r\nPass: 0\r\nFail: 0";
    char barcodeInspection_ = '1';
    std::string loadPrefix_;  // answered in place of the prefix sent (empty: the one sent)
    std::string lot_;         // the lot open at the vision (empty: none)
    unsigned long replies_ = 0;
    std::mutex writeMutex_;

    std::thread thread_;
};

}  // namespace visionsim

#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace softplc {

// The soft PLC's side of the PC's result hand-over (DB52 the PC writes, DB53 the PLC writes).
//
// Started by the PC, answered here: the result channels 1 to 4 (strobe DB52.DBX150.2 to 150.5,
// bin DB52.DBW110 to 116, bin type DBW124 to 130; the PLC takes the result and raises
// DB53.DBX0.0 to 0.3, and lowers it once the strobe has fallen) and the full bin map (request
// DB52.DBX151.1; DB53.DBX0.6 ready, held until the request falls).
// Started here by a control command, answered by the PC: index (DB53.DBX1.7 / DB52.DBX151.6),
// end of test at sites 1 to 6, tape station done or aborted 1 to 6, detape information of tape
// stations 1 and 2, detaper done 1 to 3, end of vision (answered when the PC raises DB52.DBX156.0)
// and start of test. The PLC drops its request once it sees the answer.
//
// Each kind answers at once, a number of scans late, or never (a knob per kind), so tests and the
// demo can hold a handshake at any step.
class HandOverSim {
public:
    using Logger = std::function<void(const std::string&)>;
    explicit HandOverSim(Logger log) : log_(std::move(log)) {}

    // One scan over the blocks (S7 byte order); any may be empty. With the PC's smart-bin bit
    // DB52.DBX155.0 set, a result's bin is a program bin, which the PLC sorts into the location
    // bin that the location map DB182 gives it (word b, at byte 2b, holds the program bin of
    // location bin b; the first such b); a program bin the map does not hold sorts nowhere (0).
    void Scan(std::span<const uint8_t> db52, std::span<uint8_t> db53,
              std::span<const uint8_t> db182 = {});

    // "SIGNAL ..." and "ANSWER ..." (words upper-cased, the command first); the reply.
    std::string Signal(const std::vector<std::string>& words, std::span<uint8_t> db53);
    std::string Answer(const std::vector<std::string>& words);

    // Results the PLC took, in order: channel, bin (the location bin it sorts into), bin type,
    // and the program bin the PC handed over in smart-bin mode (0 otherwise).
    struct Result {
        int channel, bin, binType;
        int programBin = 0;
    };
    const std::vector<Result>& Results() const { return results_; }

private:
    enum Kind { Results_, BinMap, Index, Eot, Tape, DetapeInfo, Detaped, Eov, Sot, KindCount };
    struct Timing {
        bool never = false;
        int lateScans = 0;
    };
    struct Handshake {
        const char* name;
        Kind kind;
        int unit;
        int reqByte, reqBit;  // DB53
        int ansByte, ansBit;  // DB52
    };
    static const Handshake kPlcStarted[];

    // Counts a waiting answer; true once its kind's delay has passed.
    bool Due(Kind kind, int& waited) const;

    Logger log_;
    std::array<Timing, KindCount> timing_{};
    std::array<int, 32> waited_{};  // per PLC-started handshake
    std::array<int, 4> resultWaited_{};
    int binMapWaited_ = 0;
    std::vector<Result> results_;
};

}  // namespace softplc

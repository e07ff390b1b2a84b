#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace softplc {

// The variant PLC program's side of the result hand-over (DB52 the PC writes, DB53 the PLC).
//
// Results of the six test stations (A1, A2, B1, B2, A3, B3): a raised request DB52.DBX150.2 to
// 150.7 with the acknowledge DB53.DBX0.0 to 0.5 low is taken (the bin DB52.DBW110 to 120 and the
// second word DBW124 to 134 kept in the result list) and acknowledged; the acknowledge falls once
// the request has. A request raised while the acknowledge still stands is refused (logged).
//
// Units in the full TCP mode ("UNITS n [station]"): each station runs its own units one after
// the other: start of test DB53.DBX5.6 to 6.3 raised, dropped once the PC's SOT done
// (DB52.DBX156.3 to 156.7, 157.0) stands; the unit is done when the PC has raised the station's
// end of test DB52.DBX152.n again and its result was taken; the next unit starts after the
// table has turned (kIndexScans scans), as the machine cannot test the next unit before.
// "SIGNAL INDEX" raises the table index DB53.DBX1.7 until DB52.DBX151.6 answers; "SIGNAL SOT n"
// one start of test.
class VariantHandOverSim {
public:
    using Logger = std::function<void(const std::string&)>;
    static constexpr int kIndexScans = 10;
    explicit VariantHandOverSim(Logger log) : log_(std::move(log)) {}

    void Scan(std::span<const uint8_t> db52, std::span<uint8_t> db53);
    // "UNITS ...", "SIGNAL ..." (words upper-cased); the reply.
    std::string Command(const std::vector<std::string>& words);

    struct Result {
        int station, bin, value2;
    };
    const std::vector<Result>& Results() const { return results_; }
    // Units each station finished (index 1 to 6).
    const std::array<int, 7>& UnitsDone() const { return done_; }

private:
    enum class Phase { Idle, Sot, End };
    struct Station {
        int left = 0;
        Phase phase = Phase::Idle;
        size_t resultsAtStart = 0;
        bool single = false;
        int gap = 0;  // scans until the next unit stands at the station
    };
    size_t ResultsOf(int station) const;

    Logger log_;
    std::array<Station, 7> stations_{};
    std::array<int, 7> done_{};
    std::array<int, 7> takenCount_{};
    bool index_ = false;
    int indexesWaiting_ = 0;  // SIGNAL INDEX given, not raised yet
    std::vector<Result> results_;
};

}  // namespace softplc

#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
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
// Full bin map: the PC's request DB52.DBX151.1 raises the ready bit DB53.DBX0.6, which falls once
// the request has (the PC writes DB182 and DB183 in between).
// In the full TCP mode (the PC's DB52.DBX156.2) every result taken is one unit the sorter puts
// into the sort bin it was given, as the machine's sorter does; in the I/O mode the units are
// sorted with BIN. "RESULTS [station]" tells what each station handed over.
//
// Units in the full TCP mode ("UNITS n [station]"): each station runs its own units one after
// the other: start of test DB53.DBX5.6 to 6.3 raised, dropped once the PC's SOT done
// (DB52.DBX156.3 to 156.7, 157.0) stands; the unit is done when the PC has raised the station's
// end of test DB52.DBX152.n again and its result was taken; the next unit starts after the
// table has turned (kIndexScans scans, or as "UNITS TURN n" sets), as the machine cannot test
// the next unit before; a test that turns the table itself with its index sets 0.
// "SIGNAL SOT n" runs one start of test.
//
// Every other handshake the PLC starts ("SIGNAL what [unit] [data ...]", the table in the .cpp):
// the data the PLC hands with it is written, the request raised, held until the PC's answer
// stands, then dropped ("ANSWERED what" logged). A signal given while the PC's answer to the last
// of its kind still stands waits its turn, as the PLC's sequence does: raised over a standing
// answer it would be taken as answered at once.
class VariantHandOverSim {
public:
    using Logger = std::function<void(const std::string&)>;
    // Sorts one unit into a sort bin (the image's lock held); false when there is no such bin.
    using Sorter = std::function<bool(int bin)>;
    static constexpr int kIndexScans = 10;
    // Signals of one kind waiting their turn at most; a command beyond is refused.
    static constexpr size_t kWaitingLimit = 10000;
    explicit VariantHandOverSim(Logger log, Sorter sort = {});

    // One scan over DB52, DB53 and the detape counters DB39 (any may be empty).
    void Scan(std::span<const uint8_t> db52, std::span<uint8_t> db53, std::span<uint8_t> db39 = {});
    // "UNITS ...", "SIGNAL ...", "RESULTS ..." (words upper-cased); the reply.
    std::string Command(const std::vector<std::string>& words);

    struct Result {
        int station, bin, value2;
    };
    const std::vector<Result>& Results() const { return results_; }
    // Units each station finished (index 1 to 6).
    const std::array<int, 7>& UnitsDone() const { return done_; }

    // What a PLC-started handshake hands over with its request.
    enum class Data {
        None,
        DetapeWords,      // four DB53 words from dataByte: detaper, running ID, splice, taped
        DetaperQuantity,  // the DB39 word at dataByte: the detaper's detaped quantity
        VisionResult,     // none; the PC's answer carries the DB52 word at dataByte (logged)
    };
    struct Handshake {
        const char* name;     // the SIGNAL command's word
        const char* unit;     // the word after it ("" none)
        int reqByte, reqBit;  // DB53
        int ansByte, ansBit;  // DB52
        Data data;
        int dataByte;
    };

private:
    enum class Phase { Idle, Sot, End };
    struct Station {
        int left = 0;
        Phase phase = Phase::Idle;
        size_t resultsAtStart = 0;
        bool single = false;
        int gap = 0;  // scans until the next unit stands at the station
    };
    struct Pending {
        bool raised = false;
        int answerLowScans = 2;  // scans in a row the PC's answer was seen low (2: long enough)
        std::deque<std::vector<int>> waiting;  // signals given, not raised yet, with their data
    };
    size_t ResultsOf(int station) const;
    void ScanSignals(std::span<const uint8_t> db52, std::span<uint8_t> db53,
                     std::span<uint8_t> db39);
    std::string Signal(const std::vector<std::string>& words);

    std::string Tally(const std::vector<std::string>& words) const;

    Logger log_;
    Sorter sort_;
    std::array<Station, 7> stations_{};
    std::array<int, 7> done_{};
    std::array<int, 7> takenCount_{};
    std::vector<Pending> pending_;  // one per handshake of the table
    bool binMapReady_ = false;
    int turnScans_ = kIndexScans;  // "UNITS TURN n": the scans between a station's units
    std::vector<Result> results_;
    // Per station, the results taken by bin; and those of them not sorted (no such sort bin).
    std::array<std::map<int, int>, 7> byBin_{};
    std::array<int, 7> unsorted_{};
};

}  // namespace softplc

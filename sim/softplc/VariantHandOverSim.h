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
// In the full TCP mode (the PC's DB52.DBX156.2) a result taken from a station no unit of the
// road stands at is one unit the sorter puts into the sort bin it was given, as the machine's
// sorter does; in the I/O mode the units are sorted with BIN. "RESULTS [station]" tells what each
// station handed over.
//
// The units' road in the full TCP mode ("UNITS n"): the units are fed to the table's two sides in
// turn, the first to side A; each side carries its units through its three stations, A1, A2, A3
// (stations 1, 2, 5) and B1, B2, B3 (3, 4, 6). A unit entering a side takes its first station
// when that is free; each station tests the unit standing at it once: start of test DB53.DBX5.6
// to 6.3 raised, dropped once the PC's SOT done (DB52.DBX156.3 to 156.7, 157.0) stands; the test
// is done when the PC has raised the station's end of test DB52.DBX152.n again and its result
// was taken, the result kept with the unit. Once every unit on the road is tested the table
// turns: kIndexScans scans later, or as "UNITS TURN n" sets; with 0 scans the table turns with
// the next table index the PC answers ("SIGNAL INDEX"), and no station starts a test while that
// index's request or the PC's answer stands, as the machine tests nothing before the index ends.
// At the turn every unit moves one station on; a unit leaving its side's last station is sorted
// once, into the bin its last test gave. "UNITS ROAD" tells the road.
//
// "UNITS n station" is a one-station road: that station runs n units one after the other, each
// sorted with its result; the next unit starts after the table has turned (the scans above; a
// test that turns the table itself with its index sets 0). "SIGNAL SOT n" runs one start of
// test.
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
    // A unit of the road: its number in the feed and the bin its last test gave (-1: none yet).
    struct RoadUnit {
        long number = -1;
        int bin = -1;
        bool tested = false;
    };
    struct Side {
        long waiting = 0;              // fed, not on the table yet
        long entered = 0;              // units that took the side's first station
        std::array<RoadUnit, 3> at{};  // number -1: the place is free
    };
    size_t ResultsOf(int station) const;
    // The road's unit standing at a station, if any.
    RoadUnit* RoadUnitAt(int station);
    // `sort`: the full TCP mode, where a unit off the road is sorted.
    void ScanRoad(bool sort);
    void TurnRoad(bool sort);
    void LoadRoad();
    // False when the sorter has no such bin (counted and logged).
    bool Sort(int station, int bin);
    std::string RoadText() const;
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
    std::array<Side, 2> sides_{};
    long fed_ = 0;  // units fed to the road since the start
    long roadSorted_ = 0, roadUnsorted_ = 0;
    int roadGap_ = 0;         // scans since every unit on the road was tested
    bool indexTurn_ = false;  // the PC answered a table index the road has not turned with yet
    std::array<int, 7> lastBin_{};
    std::vector<Result> results_;
    // Per station, the results taken by bin; and those of them not sorted (no such sort bin).
    std::array<std::map<int, int>, 7> byBin_{};
    std::array<int, 7> unsorted_{};
};

}  // namespace softplc

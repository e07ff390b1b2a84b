#include "sim/softplc/VariantHandOverSim.h"

#include "sim/softplc/BlockBits.h"

#include <cerrno>
#include <cstdlib>

namespace softplc {

namespace {

using Data = VariantHandOverSim::Data;

// Every handshake the variant's PLC program starts, but the start of test (the unit runner's):
// its request in DB53, the PC's answer in DB52 and what the PLC hands over with it.
constexpr VariantHandOverSim::Handshake kHandshakes[] = {
    {"INDEX", "", 1, 7, 151, 6, Data::None, 0},  // the table's index
    {"TURRET", "", 5, 1, 155, 3, Data::None, 0},
    {"TRANSFERIN", "A", 5, 2, 155, 4, Data::None, 0},  // a unit from table A to the turret
    {"TRANSFERIN", "B", 5, 3, 155, 5, Data::None, 0},
    // End of test at the six stations, when the testers' end of test comes over the I/O.
    {"EOT", "1", 2, 4, 152, 1, Data::None, 0},
    {"EOT", "2", 2, 5, 152, 2, Data::None, 0},
    {"EOT", "3", 2, 6, 152, 3, Data::None, 0},
    {"EOT", "4", 2, 7, 152, 4, Data::None, 0},
    {"EOT", "5", 3, 0, 152, 5, Data::None, 0},
    {"EOT", "6", 3, 1, 152, 6, Data::None, 0},
    // End of vision: the PC answers with the camera's result code in DB52.DBW136, 138, 140.
    {"EOV", "TOPA", 5, 4, 156, 0, Data::VisionResult, 136},
    {"EOV", "TOPB", 5, 5, 156, 1, Data::VisionResult, 138},
    {"EOV", "5S", 6, 4, 158, 2, Data::VisionResult, 140},
    // A tape station's reel abort; tapes 1 and 2 are fed by the detapers, whose words the PC's
    // report of an aborted detape reel reads.
    {"TAPEABORT", "1", 3, 2, 153, 1, Data::DetapeWords, 44},
    {"TAPEABORT", "2", 3, 3, 153, 2, Data::DetapeWords, 72},
    {"TAPEABORT", "3", 3, 4, 153, 3, Data::None, 0},
    {"TAPEABORT", "4", 3, 5, 153, 4, Data::None, 0},
    {"TAPEABORT", "5", 3, 6, 153, 5, Data::None, 0},
    {"TAPEABORT", "6", 3, 7, 153, 6, Data::None, 0},
    {"POCKET", "1", 7, 0, 159, 0, Data::None, 0},  // a unit put into tape 1's pocket
    {"POCKET", "2", 7, 1, 159, 1, Data::None, 0},
    // Detape information of tapes 1 and 2: DB53 words 12 to 15 and 26 to 29.
    {"DETAPEINFO", "1", 4, 0, 154, 0, Data::DetapeWords, 44},
    {"DETAPEINFO", "2", 4, 1, 154, 1, Data::DetapeWords, 72},
    // A detaper done; the PC reads its detaped quantity from DB39.
    {"DETAPED", "1", 4, 5, 154, 5, Data::DetaperQuantity, 44},
    {"DETAPED", "2", 4, 6, 154, 6, Data::DetaperQuantity, 46},
    {"DETAPED", "3", 4, 7, 154, 7, Data::DetaperQuantity, 48},
};
constexpr const char* kSignalNames =
    "INDEX, TURRET, TRANSFERIN A|B, EOT 1-6, EOV TOPA|TOPB|5S, TAPEABORT 1-6, POCKET 1-2, "
    "DETAPEINFO 1-2, DETAPED 1-3, SOT 1-6";

size_t DataWords(Data data)
{
    switch (data) {
        case Data::DetapeWords:
            return 4;
        case Data::DetaperQuantity:
            return 1;
        default:
            return 0;
    }
}

std::string Named(const VariantHandOverSim::Handshake& h)
{
    return std::string(h.name) + (*h.unit ? std::string(" ") + h.unit : "");
}

// The road of each side's units: A1, A2, A3 and B1, B2, B3.
constexpr int kRoad[2][3] = {{1, 2, 5}, {3, 4, 6}};
constexpr const char* kRoadNames[2][3] = {{"A1", "A2", "A3"}, {"B1", "B2", "B3"}};

// Station n's start-of-test bit in DB53 and SOT done in DB52.
int SotByte(int n) { return 5 + (n + 5) / 8; }
int SotBit(int n) { return (n + 5) % 8; }
int DoneByte(int n) { return 156 + (n + 2) / 8; }
int DoneBit(int n) { return (n + 2) % 8; }

bool Number(const std::string& text, long low, long high, int& out)
{
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || errno || *end || v < low || v > high) return false;
    out = int(v);
    return true;
}

}  // namespace

VariantHandOverSim::VariantHandOverSim(Logger log, Sorter sort)
    : log_(std::move(log)), sort_(std::move(sort)), pending_(std::size(kHandshakes))
{
}

size_t VariantHandOverSim::ResultsOf(int station) const
{
    return size_t(takenCount_[size_t(station)]);
}

VariantHandOverSim::RoadUnit* VariantHandOverSim::RoadUnitAt(int station)
{
    for (size_t side = 0; side < 2; ++side)
        for (size_t place = 0; place < 3; ++place)
            if (kRoad[side][place] == station)
                return sides_[side].at[place].number >= 0 ? &sides_[side].at[place] : nullptr;
    return nullptr;
}

bool VariantHandOverSim::Sort(int station, int bin)
{
    if (!sort_ || sort_(bin)) return true;
    ++unsorted_[size_t(station)];
    log_("REFUSED SORT " + std::to_string(station) + " " + std::to_string(bin) +
         ": no such sort bin");
    return false;
}

// A waiting unit takes its side's first station once that is free; the station tests it.
void VariantHandOverSim::LoadRoad()
{
    for (size_t side = 0; side < 2; ++side) {
        Side& road = sides_[side];
        if (road.at[0].number >= 0 || road.waiting <= 0) continue;
        road.at[0] = RoadUnit{2 * road.entered + long(side), -1, false};
        ++road.entered;
        --road.waiting;
        Station& s = stations_[size_t(kRoad[side][0])];
        s.left = 1;
        s.gap = 0;
    }
}

void VariantHandOverSim::TurnRoad(bool sort)
{
    for (size_t side = 0; side < 2; ++side) {
        std::array<RoadUnit, 3>& at = sides_[side].at;
        if (at[2].number >= 0 && sort) {
            // Off the road: sorted once, with its last test's bin.
            log_("ROAD SORT " + std::to_string(at[2].number) + " " + std::to_string(at[2].bin));
            ++roadSorted_;
            if (!Sort(kRoad[side][2], at[2].bin)) ++roadUnsorted_;
        }
        at[2] = at[1];
        at[1] = at[0];
        at[0] = RoadUnit{};
        for (size_t place = 1; place < 3; ++place) {
            if (at[place].number < 0) continue;
            at[place].tested = false;
            Station& s = stations_[size_t(kRoad[side][place])];
            s.left = 1;
            s.gap = 0;
        }
    }
    log_("ROAD TURN");
    LoadRoad();
}

void VariantHandOverSim::ScanRoad(bool sort)
{
    LoadRoad();
    bool any = false, tested = true;
    for (const Side& road : sides_)
        for (const RoadUnit& u : road.at)
            if (u.number >= 0) {
                any = true;
                tested = tested && u.tested;
            }
    if (!any) {
        // Nothing stands on the table for an index to move.
        indexTurn_ = false;
        roadGap_ = 0;
        return;
    }
    if (!tested) {
        roadGap_ = 0;
        return;
    }
    if (turnScans_ == 0) {
        if (!indexTurn_) return;
        indexTurn_ = false;
        TurnRoad(sort);
        return;
    }
    if (roadGap_ < turnScans_) {
        ++roadGap_;
        return;
    }
    roadGap_ = 0;
    TurnRoad(sort);
}

void VariantHandOverSim::Scan(std::span<const uint8_t> db52, std::span<uint8_t> db53,
                              std::span<uint8_t> db39)
{
    // The PC's full TCP bit: the sorter takes the units; in the I/O mode the test sorts them.
    const bool fullTcp = Bit(db52, 156, 2);
    for (int n = 1; n <= 6; ++n) {
        const bool request = Bit(db52, 150, n + 1);
        const bool ack = Bit(db53, 0, n - 1);
        if (request && !ack) {
            Result r{n, Word(db52, 110 + 2 * (n - 1)), Word(db52, 124 + 2 * (n - 1))};
            results_.push_back(r);
            ++takenCount_[size_t(n)];
            log_("RESULT " + std::to_string(n) + " " + std::to_string(r.bin) + " " +
                 std::to_string(r.value2));
            ++byBin_[size_t(n)][r.bin];
            lastBin_[size_t(n)] = r.bin;
            // A unit of no road leaves the station with its result; a road's unit goes on to
            // its next station with it.
            if (fullTcp && !RoadUnitAt(n)) Sort(n, r.bin);
            Put(db53, 0, n - 1, true);
        } else if (!request && ack) {
            Put(db53, 0, n - 1, false);
        }
    }
    const bool mapRequest = Bit(db52, 151, 1);
    if (mapRequest && !binMapReady_ && !db53.empty()) {
        log_("BINMAP READY");
        Put(db53, 0, 6, true);
        binMapReady_ = true;
    } else if (!mapRequest && binMapReady_) {
        log_("BINMAP DONE");
        Put(db53, 0, 6, false);
        binMapReady_ = false;
    }
    ScanRoad(fullTcp);
    // The table's index under way: the turned road's units wait for its end.
    const Pending& index = pending_[0];
    const bool indexing =
        turnScans_ == 0 && (index.raised || !index.waiting.empty() ||
                            Bit(db52, kHandshakes[0].ansByte, kHandshakes[0].ansBit));
    for (int n = 1; n <= 6; ++n) {
        Station& s = stations_[size_t(n)];
        RoadUnit* unit = RoadUnitAt(n);
        switch (s.phase) {
            case Phase::Idle:
                if (s.left <= 0) break;
                if (s.gap > 0) {
                    --s.gap;
                    break;
                }
                if (unit && indexing) break;
                Put(db53, SotByte(n), SotBit(n), true);
                s.phase = Phase::Sot;
                s.resultsAtStart = ResultsOf(n);
                break;
            case Phase::Sot:
                if (!Bit(db52, DoneByte(n), DoneBit(n))) break;
                Put(db53, SotByte(n), SotBit(n), false);
                s.phase = s.single ? Phase::Idle : Phase::End;
                if (s.single) {
                    s.single = false;
                    s.left = 0;
                }
                break;
            case Phase::End:
                if (!Bit(db52, 152, n) || ResultsOf(n) <= s.resultsAtStart) break;
                ++done_[size_t(n)];
                --s.left;
                s.phase = Phase::Idle;
                if (unit) {
                    // The road turns the table once all its units are tested.
                    unit->tested = true;
                    unit->bin = lastBin_[size_t(n)];
                    s.gap = 0;
                } else {
                    s.gap = turnScans_;
                }
                break;
        }
    }
    ScanSignals(db52, db53, db39);
}

void VariantHandOverSim::ScanSignals(std::span<const uint8_t> db52, std::span<uint8_t> db53,
                                     std::span<uint8_t> db39)
{
    for (size_t i = 0; i < std::size(kHandshakes); ++i) {
        const Handshake& h = kHandshakes[i];
        Pending& p = pending_[i];
        const bool answer = Bit(db52, h.ansByte, h.ansBit);
        if (p.raised) {
            if (!answer) continue;
            Put(db53, h.reqByte, h.reqBit, false);
            p.raised = false;
            p.answerLowScans = 0;
            if (i == 0) indexTurn_ = true;
            log_("ANSWERED " + Named(h) +
                 (h.data == Data::VisionResult ? " RESULT " + std::to_string(Word(db52, h.dataByte))
                                               : ""));
            continue;
        }
        if (answer) {
            p.answerLowScans = 0;
            continue;
        }
        if (p.answerLowScans < 2) ++p.answerLowScans;
        if (p.waiting.empty() || db53.empty()) continue;
        // The PC takes the data a signal handed over only as its job ends, in the pass after it
        // dropped its answer: new data waits one scan more, so the last signal's is read whole.
        const std::vector<int>& data = p.waiting.front();
        if (!data.empty() && p.answerLowScans < 2) continue;
        for (size_t w = 0; w < data.size(); ++w) {
            if (h.data == Data::DetaperQuantity)
                PutWord(db39, h.dataByte + 2 * int(w), uint32_t(data[w]));
            else
                PutWord(db53, h.dataByte + 2 * int(w), uint32_t(data[w]));
        }
        Put(db53, h.reqByte, h.reqBit, true);
        p.raised = true;
        p.waiting.pop_front();
    }
}

std::string VariantHandOverSim::Signal(const std::vector<std::string>& w)
{
    if (w.size() < 2) return std::string("ERR SIGNAL takes a handshake: ") + kSignalNames;
    if (w[1] == "SOT") {
        int n = 0;
        if (w.size() != 3 || !Number(w[2], 1, 6, n)) return "ERR SOT station is 1 to 6";
        stations_[size_t(n)].left = 1;
        stations_[size_t(n)].single = true;
        return "OK";
    }
    bool known = false;
    for (size_t i = 0; i < std::size(kHandshakes); ++i) {
        const Handshake& h = kHandshakes[i];
        if (w[1] != h.name) continue;
        known = true;
        const bool hasUnit = *h.unit != 0;
        if (hasUnit && (w.size() < 3 || w[2] != h.unit)) continue;
        const size_t first = hasUnit ? 3 : 2;
        const size_t given = w.size() - first;
        const size_t words = DataWords(h.data);
        if (given != 0 && given != words)
            return "ERR " + Named(h) +
                   (words ? " takes " + std::to_string(words) + " data words or none"
                          : " takes no data");
        std::vector<int> data(given);
        for (size_t k = 0; k < given; ++k)
            if (!Number(w[first + k], 0, 65535, data[k]))
                return "ERR bad data word \"" + w[first + k] + "\" (0 to 65535)";
        Pending& p = pending_[i];
        if (p.waiting.size() >= kWaitingLimit)
            return "ERR " + std::to_string(kWaitingLimit) + " " + Named(h) + " signals wait";
        p.waiting.push_back(std::move(data));
        return "OK";
    }
    if (known)
        return "ERR bad " + w[1] + " \"" + (w.size() > 2 ? w[2] : "") + "\" (" + kSignalNames + ")";
    return "ERR unknown handshake \"" + w[1] + "\" (" + kSignalNames + ")";
}

std::string VariantHandOverSim::Command(const std::vector<std::string>& w)
{
    if (w.empty()) return "ERR unknown variant hand-over command";
    if (w[0] == "UNITS" && w.size() == 3 && w[1] == "TURN") {
        int scans = 0;
        if (!Number(w[2], 0, 100000, scans)) return "ERR UNITS TURN takes 0 to 100000 scans";
        turnScans_ = scans;
        return "OK";
    }
    if (w[0] == "UNITS" && w.size() == 2 && w[1] == "ROAD") return RoadText();
    if (w[0] == "UNITS") {
        int count = 0, station = 0;
        if (w.size() < 2 || w.size() > 3 || !Number(w[1], 0, 100000000, count))
            return "ERR UNITS needs a count";
        if (w.size() == 3) {
            if (!Number(w[2], 1, 6, station)) return "ERR UNITS station is 1 to 6";
            if (RoadUnitAt(station)) return "ERR a unit of the road stands at station " + w[2];
            stations_[size_t(station)].left = count;
            return "OK";
        }
        for (int k = 0; k < count; ++k) ++sides_[size_t(fed_++ % 2)].waiting;
        return "OK";
    }
    if (w[0] == "SIGNAL") return Signal(w);
    if (w[0] == "RESULTS") return Tally(w);
    return "ERR unknown variant hand-over command";
}

// "UNITS ROAD": "OK fed=n sorted=n unsorted=n waiting=a,b" and each station's unit, "A1=n" (its
// number in the feed, from 0) or "A1=-" (none); a tested unit's number ends in "*".
std::string VariantHandOverSim::RoadText() const
{
    std::string out = "OK fed=" + std::to_string(fed_) + " sorted=" + std::to_string(roadSorted_) +
                      " unsorted=" + std::to_string(roadUnsorted_) +
                      " waiting=" + std::to_string(sides_[0].waiting) + "," +
                      std::to_string(sides_[1].waiting);
    for (size_t side = 0; side < 2; ++side)
        for (size_t place = 0; place < 3; ++place) {
            const RoadUnit& u = sides_[side].at[place];
            out += std::string(" ") + kRoadNames[side][place] + "=" +
                   (u.number < 0 ? std::string("-")
                                 : std::to_string(u.number) + (u.tested ? "*" : ""));
        }
    return out;
}

// "RESULTS": the results taken per station, "OK 1=n 2=n ... 6=n"; "RESULTS station": that
// station's, "OK taken=n unsorted=n bins=bin:count,..." (bins rising).
std::string VariantHandOverSim::Tally(const std::vector<std::string>& w) const
{
    int station = 0;
    if (w.size() > 2 || (w.size() == 2 && !Number(w[1], 1, 6, station)))
        return "ERR RESULTS takes a station of 1 to 6 or none";
    if (station == 0) {
        std::string out = "OK";
        for (int n = 1; n <= 6; ++n)
            out += " " + std::to_string(n) + "=" + std::to_string(takenCount_[size_t(n)]);
        return out;
    }
    std::string bins;
    for (const auto& [bin, count] : byBin_[size_t(station)])
        bins += (bins.empty() ? "" : ",") + std::to_string(bin) + ":" + std::to_string(count);
    return "OK taken=" + std::to_string(takenCount_[size_t(station)]) +
           " unsorted=" + std::to_string(unsorted_[size_t(station)]) + " bins=" + bins;
}

}  // namespace softplc

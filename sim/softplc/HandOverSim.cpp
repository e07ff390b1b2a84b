/*
 * Plays the PLC's half of the bit handshakes between DB52 and DB53. Scan takes results and map
 * requests from the PC, then clears those PLC requests the PC has answered; Signal raises such a
 * request through the same table that Scan walks. Answer sets the timing per kind, and Due applies
 * it in Scan with wait counters kept between scans. The object holds no copy of the handshake
 * bits: their state is read from the blocks on each scan.
 */
#include "sim/softplc/HandOverSim.h"

#include "sim/softplc/BlockBits.h"

#include <cerrno>
#include <cstdlib>

namespace softplc {

namespace {

constexpr size_t kResultLimit = 10000;

// The location bin of a program bin in the location map DB182 (word 0 is no bin); 0: none.
int MappedLocation(std::span<const uint8_t> db182, int programBin)
{
    if (programBin <= 0) return 0;
    // Word b takes bytes 2b and 2b+1, so 8 bytes of DB182 cover location bins 1 to 3.
    for (int b = 1; size_t(2 * b + 2) <= db182.size(); ++b)
        if (Word(db182, 2 * b) == programBin) return b;
    return 0;
}

// Accepts only text that strtol reads to its end without overflow and that lies within min to max;
// on failure value keeps what it held.
bool Number(const std::string& text, int min, int max, int& value)
{
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || errno || *end || v < min || v > max) return false;
    value = int(v);
    return true;
}

}  // namespace

// Request (DB53) and answer (DB52) of every handshake the PLC starts.
const HandOverSim::Handshake HandOverSim::kPlcStarted[] = {
    {"INDEX", Index, 0, 1, 7, 151, 6},
    {"EOT", Eot, 1, 2, 4, 152, 1},
    {"EOT", Eot, 2, 2, 5, 152, 2},
    {"EOT", Eot, 3, 3, 0, 152, 5},
    {"EOT", Eot, 4, 2, 6, 152, 3},
    {"EOT", Eot, 5, 2, 7, 152, 4},
    {"EOT", Eot, 6, 3, 1, 152, 6},
    {"TAPE", Tape, 1, 3, 2, 153, 1},
    {"TAPE", Tape, 2, 3, 3, 153, 2},
    {"TAPE", Tape, 3, 3, 4, 153, 3},
    {"TAPE", Tape, 4, 3, 5, 153, 4},
    {"TAPE", Tape, 5, 3, 6, 153, 5},
    {"TAPE", Tape, 6, 3, 7, 153, 6},
    {"DETAPEINFO", DetapeInfo, 1, 4, 0, 154, 0},
    {"DETAPEINFO", DetapeInfo, 2, 4, 1, 154, 1},
    {"DETAPED", Detaped, 1, 4, 5, 154, 5},
    {"DETAPED", Detaped, 2, 4, 6, 154, 6},
    {"DETAPED", Detaped, 3, 4, 7, 154, 7},
    {"EOV", Eov, 0, 5, 4, 156, 0},
    {"SOT", Sot, 0, 5, 6, 156, 3},
};

// With lateScans at 3, three calls count waited up and return false; the fourth resets it and
// returns true. Each call uses up one scan of the delay, so callers test that the answer is
// pending before they call.
bool HandOverSim::Due(Kind kind, int& waited) const
{
    const Timing& t = timing_[kind];
    if (t.never) return false;
    if (waited < t.lateScans) {
        ++waited;
        return false;
    }
    waited = 0;
    return true;
}

void HandOverSim::Scan(std::span<const uint8_t> db52, std::span<uint8_t> db53,
                       std::span<const uint8_t> db182)
{
    if (db52.empty() || db53.empty()) return;
    const bool smartBin = Bit(db52, 155, 0);
    for (int c = 1; c <= 4; ++c) {
        // Channel c uses strobe bit c+1 and taken bit c-1; channel 3, for instance, has DBX150.4,
        // DBX0.2, bin word DBW114 and type word DBW128.
        const bool strobe = Bit(db52, 150, c + 1);
        const bool taken = Bit(db53, 0, c - 1);
        // NEVER freezes the channel in both directions: a taken bit already raised is not lowered
        // either.
        if (timing_[Results_].never) continue;
        if (strobe && !taken && Due(Results_, resultWaited_[size_t(c - 1)])) {
            const int handed = Word(db52, 110 + 2 * (c - 1));
            Result r{c, handed, Word(db52, 124 + 2 * (c - 1))};
            if (smartBin) {
                r.programBin = handed;
                r.bin = MappedLocation(db182, handed);
            }
            // A full list only ends the recording; the result is still logged and acknowledged.
            if (results_.size() < kResultLimit) results_.push_back(r);
            log_("RESULT " + std::to_string(c) + " " + std::to_string(r.bin) + " " +
                 std::to_string(r.binType) +
                 (smartBin ? " SMARTBIN " + std::to_string(r.programBin) : ""));
            Put(db53, 0, c - 1, true);
        } else if (!strobe && taken) {
            Put(db53, 0, c - 1, false);
        }
    }
    const bool mapRequest = Bit(db52, 151, 1);
    const bool mapReady = Bit(db53, 0, 6);
    if (mapRequest && !mapReady && Due(BinMap, binMapWaited_)) {
        log_("BINMAP READY");
        Put(db53, 0, 6, true);
    } else if (!mapRequest && mapReady && !timing_[BinMap].never) {
        log_("BINMAP DONE");
        Put(db53, 0, 6, false);
    }
    size_t i = 0;
    for (const Handshake& h : kPlcStarted) {
        // The counter belongs to the table row, so the index must advance before either continue
        // below; otherwise later rows would use each other's counters.
        int& waited = waited_[i++];
        if (!Bit(db53, h.reqByte, h.reqBit) || !Bit(db52, h.ansByte, h.ansBit)) continue;
        if (!Due(h.kind, waited)) continue;
        Put(db53, h.reqByte, h.reqBit, false);
        log_(std::string("ANSWERED ") + h.name + (h.unit ? " " + std::to_string(h.unit) : ""));
    }
}

std::string HandOverSim::Signal(const std::vector<std::string>& w, std::span<uint8_t> db53)
{
    if (w.size() < 2 || w.size() > 3) return "ERR SIGNAL takes a handshake and its number";
    // Unit 0 means that no number was given and matches only INDEX, EOV and SOT; EOT without a
    // number runs through the table to the error.
    int unit = 0;
    if (w.size() == 3 && !Number(w[2], 1, 6, unit)) return "ERR bad number \"" + w[2] + "\"";
    for (const Handshake& h : kPlcStarted) {
        if (w[1] != h.name || unit != h.unit) continue;
        if (size_t(h.reqByte) >= db53.size()) return "ERR no DB53 in this soft PLC";
        Put(db53, h.reqByte, h.reqBit, true);
        return "OK";
    }
    return "ERR unknown handshake \"" + w[1] + (w.size() == 3 ? " " + w[2] : "") +
           "\" (INDEX, EOT 1-6, TAPE 1-6, DETAPEINFO 1-2, DETAPED 1-3, EOV, SOT)";
}

std::string HandOverSim::Answer(const std::vector<std::string>& w)
{
    // The order must follow the Kind enumeration, since the index of a name is used as the index
    // into timing_.
    static const char* const kNames[KindCount] = {"RESULT",     "BINMAP",  "INDEX", "EOT", "TAPE",
                                                  "DETAPEINFO", "DETAPED", "EOV",   "SOT"};
    const std::string usage =
        "ERR ANSWER takes RESULT, BINMAP, INDEX, EOT, TAPE, DETAPEINFO, DETAPED, EOV, SOT or ALL, "
        "then NOW, NEVER or LATE n";
    if (w.size() < 3 || w.size() > 4) return usage;
    Timing t;
    int scans = 0;
    // NOW keeps the default Timing, which has no delay.
    if (w[2] == "NOW" && w.size() == 3) {
    } else if (w[2] == "NEVER" && w.size() == 3) {
        t.never = true;
    } else if (w[2] == "LATE" && w.size() == 4 && Number(w[3], 1, 100000, scans)) {
        t.lateScans = scans;
    } else {
        return usage;
    }
    bool found = false;
    for (int k = 0; k < KindCount; ++k) {
        if (w[1] != "ALL" && w[1] != kNames[k]) continue;
        timing_[size_t(k)] = t;
        found = true;
    }
    if (!found) return usage;
    // Waits begun under an earlier timing start again from zero, for every kind, even when the
    // command named just one.
    waited_.fill(0);
    resultWaited_.fill(0);
    binMapWaited_ = 0;
    return "OK";
}

}  // namespace softplc

#include "sim/softplc/VariantHandOverSim.h"

#include <cstdlib>

namespace softplc {

namespace {

bool Bit(std::span<const uint8_t> block, int byte, int bit)
{
    return size_t(byte) < block.size() && (block[size_t(byte)] >> bit) & 1;
}
void Put(std::span<uint8_t> block, int byte, int bit, bool on)
{
    if (size_t(byte) >= block.size()) return;
    if (on)
        block[size_t(byte)] = uint8_t(block[size_t(byte)] | (1u << bit));
    else
        block[size_t(byte)] = uint8_t(block[size_t(byte)] & ~(1u << bit));
}
int Word(std::span<const uint8_t> block, int byte)
{
    if (size_t(byte) + 1 >= block.size()) return 0;
    return int(block[size_t(byte)]) << 8 | block[size_t(byte) + 1];
}

// Station n's start-of-test bit in DB53 and SOT done in DB52.
int SotByte(int n) { return 5 + (n + 5) / 8; }
int SotBit(int n) { return (n + 5) % 8; }
int DoneByte(int n) { return 156 + (n + 2) / 8; }
int DoneBit(int n) { return (n + 2) % 8; }

}  // namespace

size_t VariantHandOverSim::ResultsOf(int station) const
{
    return size_t(takenCount_[size_t(station)]);
}

void VariantHandOverSim::Scan(std::span<const uint8_t> db52, std::span<uint8_t> db53)
{
    for (int n = 1; n <= 6; ++n) {
        const bool request = Bit(db52, 150, n + 1);
        const bool ack = Bit(db53, 0, n - 1);
        if (request && !ack) {
            Result r{n, Word(db52, 110 + 2 * (n - 1)), Word(db52, 124 + 2 * (n - 1))};
            results_.push_back(r);
            ++takenCount_[size_t(n)];
            log_("RESULT " + std::to_string(n) + " " + std::to_string(r.bin) + " " +
                 std::to_string(r.value2));
            Put(db53, 0, n - 1, true);
        } else if (!request && ack) {
            Put(db53, 0, n - 1, false);
        }
    }
    for (int n = 1; n <= 6; ++n) {
        Station& s = stations_[size_t(n)];
        switch (s.phase) {
            case Phase::Idle:
                if (s.left <= 0) break;
                if (s.gap > 0) {
                    --s.gap;
                    break;
                }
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
                s.gap = kIndexScans;
                s.phase = Phase::Idle;
                break;
        }
    }
    // A new index waits for the PC's answer to the last one to fall, as the PLC's sequence does:
    // an index raised over a standing answer would be taken as answered at once.
    if (index_ && Bit(db52, 151, 6)) {
        Put(db53, 1, 7, false);
        index_ = false;
    } else if (!index_ && indexesWaiting_ > 0 && !Bit(db52, 151, 6)) {
        Put(db53, 1, 7, true);
        index_ = true;
        --indexesWaiting_;
    }
}

std::string VariantHandOverSim::Command(const std::vector<std::string>& w)
{
    auto number = [&](size_t i, int low, int high, int& out) {
        if (i >= w.size()) return false;
        char* end = nullptr;
        const long v = std::strtol(w[i].c_str(), &end, 10);
        if (w[i].empty() || *end || v < low || v > high) return false;
        out = int(v);
        return true;
    };
    if (w[0] == "UNITS") {
        int count = 0, station = 0;
        if (!number(1, 0, 100000000, count)) return "ERR UNITS needs a count";
        if (w.size() > 2 && !number(2, 1, 6, station)) return "ERR UNITS station is 1 to 6";
        for (int n = 1; n <= 6; ++n)
            if (station == 0 || station == n) stations_[size_t(n)].left = count;
        return "OK";
    }
    if (w[0] == "SIGNAL" && w.size() > 1 && w[1] == "INDEX") {
        ++indexesWaiting_;
        return "OK";
    }
    if (w[0] == "SIGNAL" && w.size() > 2 && w[1] == "SOT") {
        int n = 0;
        if (!number(2, 1, 6, n)) return "ERR SOT station is 1 to 6";
        stations_[size_t(n)].left = 1;
        stations_[size_t(n)].single = true;
        return "OK";
    }
    return "ERR unknown variant hand-over command";
}

}  // namespace softplc

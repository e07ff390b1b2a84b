#pragma once
#include <cstdint>
#include <map>
#include <span>

namespace softplc {

// The high-yield cans as the PLC program keeps them. The PC writes the map (DB88: word 0 the
// pre-run quantity, word n the test bin of can n); a sorted unit of a mapped test bin goes into
// the first can mapped to it (DB84 word n counts it). While the PC holds the pre-run bit
// DB52.DBX151.5, the PLC counts the units of every test bin from 5 up; once the pre-run quantity
// has been sorted it proposes its own map (DB86 word n the bin, DB87 word n its count, the
// busiest bin first, the lower bin among equals; DB87 word 0 the units counted) and raises
// DB53.DBX1.6 (map ready). The pre-run bit falling drops the ready bit and the pre-run counts.
// Blocks in S7 byte order; any may be empty or short (a word beyond it is left alone).
class HighYieldSim {
public:
    struct Blocks {
        std::span<uint8_t> db84, db86, db87;
        std::span<const uint8_t> db88, db52;
        std::span<uint8_t> db53;
    };

    // count units sorted into sort bin `bin`.
    void Sorted(int bin, uint32_t count, const Blocks& b);
    // One scan: the pre-run bit's fall.
    void Scan(const Blocks& b);
    // "UH" n: can n's count to 0.
    static void ClearCan(int can, std::span<uint8_t> db84);

    static constexpr int kCans = 32;

private:
    void Propose(const Blocks& b);

    bool preRun_ = false;
    uint32_t counted_ = 0;
    std::map<int, uint32_t> counts_;  // sort bin: units in this pre-run
};

}  // namespace softplc

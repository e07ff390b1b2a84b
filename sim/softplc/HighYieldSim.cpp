/*
 * Counts sorted units into cans and, during a pre-run, per test bin, until the quantity is reached
 * and a map is proposed. Sorted calls Scan itself, so a change of the pre-run bit takes effect
 * before the units are counted.
 */
#include "sim/softplc/HighYieldSim.h"

#include "sim/softplc/BlockBits.h"

#include <algorithm>
#include <vector>

namespace softplc {

namespace {

constexpr int kFirstProposedBin = 5;

// Word n (DBW 2n) of a high-yield block.
uint32_t CanWord(std::span<const uint8_t> block, int n) { return uint32_t(Word(block, 2 * n)); }
void PutCanWord(std::span<uint8_t> block, int n, uint32_t value) { PutWord(block, 2 * n, value); }

bool PreRunBit(const HighYieldSim::Blocks& b) { return Bit(b.db52, 151, 5); }

}  // namespace

void HighYieldSim::Sorted(int bin, uint32_t count, const Blocks& b)
{
    for (int n = 1; n <= kCans; ++n) {
        if (CanWord(b.db88, n) != uint32_t(bin)) continue;
        PutCanWord(b.db84, n, (CanWord(b.db84, n) + count) & 0xFFFF);
        break;
    }
    Scan(b);
    const uint32_t quantity = CanWord(b.db88, 0);
    // Counting ends once the quantity is reached, so the map is proposed once per pre-run. The
    // last batch counts whole: at 98 of 100, 5 more units give 103.
    if (!preRun_ || quantity == 0 || counted_ >= quantity) return;
    counted_ += count;
    if (bin >= kFirstProposedBin) counts_[bin] += count;
    PutCanWord(b.db87, 0, counted_ & 0xFFFF);
    if (counted_ >= quantity) Propose(b);
}

void HighYieldSim::Scan(const Blocks& b)
{
    const bool on = PreRunBit(b);
    if (on == preRun_) return;
    preRun_ = on;
    counted_ = 0;
    counts_.clear();
    if (!on) Put(b.db53, 1, 6, false);
}

void HighYieldSim::ClearCan(int can, std::span<uint8_t> db84)
{
    if (can >= 1 && can <= kCans) PutCanWord(db84, can, 0);
}

void HighYieldSim::Propose(const Blocks& b)
{
    std::vector<std::pair<int, uint32_t>> bins(counts_.begin(), counts_.end());
    // The map yields bins in rising order and the stable sort keeps that among equals: counts 10,
    // 30, 10 for bins 5, 6, 7 give 6, 5, 7.
    std::stable_sort(bins.begin(), bins.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });
    for (int n = 1; n <= kCans; ++n) {
        const bool has = size_t(n) <= bins.size();
        PutCanWord(b.db86, n, has ? uint32_t(bins[size_t(n - 1)].first) : 0u);
        PutCanWord(b.db87, n, has ? bins[size_t(n - 1)].second & 0xFFFF : 0u);
    }
    // Ready is raised last, after the map and its counts are written.
    Put(b.db53, 1, 6, true);
}

}  // namespace softplc

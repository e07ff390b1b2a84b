/*
 * Updates the big-endian statistics counters in place: input, output and tested rise together,
 * good output only from kFirstGoodBin on, and the test time is overwritten.
 */
#include "sim/softplc/StatsCounters.h"

#include <algorithm>

namespace softplc {

void AddS7Dword(std::span<uint8_t> b, size_t at, uint32_t n)
{
    uint32_t v = (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) |
                 (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
    v += n;
    for (size_t i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

void CountStatistics(std::span<uint8_t> db59, int bin, uint32_t units, int testMs)
{
    // The last counter fills bytes 18 to 21; AddS7Dword relies on this check.
    if (db59.size() < 22) return;
    const uint16_t test = uint16_t(std::clamp(testMs, 0, 65535));
    db59[4] = uint8_t(test >> 8);
    db59[5] = uint8_t(test);
    AddS7Dword(db59, 6, units);
    AddS7Dword(db59, 10, units);
    AddS7Dword(db59, 14, units);
    if (bin >= kFirstGoodBin) AddS7Dword(db59, 18, units);
}

}  // namespace softplc

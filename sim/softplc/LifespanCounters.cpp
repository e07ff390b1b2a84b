#include "sim/softplc/LifespanCounters.h"

#include "sim/softplc/StatsCounters.h"

namespace softplc {

namespace {

// A tool's current and accumulated counters.
void Wear(std::span<uint8_t> b, size_t current, size_t accumulated, uint32_t n)
{
    AddS7Dword(b, current, n);
    AddS7Dword(b, accumulated, n);
}

}  // namespace

void CountLifespan(std::span<uint8_t> db18, int bin, uint32_t units)
{
    if (db18.size() < 2 * size_t(kLifespanWords) || bin < 1) return;
    for (size_t probe = 0; probe < 8; ++probe) Wear(db18, 4 * probe, 48 + 4 * probe, units);
    const size_t chute = size_t((bin - 1) % 4);
    Wear(db18, 32 + 4 * chute, 80 + 4 * chute, units);
    Wear(db18, 96, 144, units);                  // the collet, other counter 1
    Wear(db18, 96 + 4 * 7, 144 + 4 * 7, units);  // insertion A, other counter 8
}

}  // namespace softplc

#pragma once
#include <cstdint>
#include <span>

namespace softplc {

// The soft PLC's statistics block DB59 as the station reads it (S7 byte addresses, big-endian):
// DBW4 the test time of the last unit in milliseconds, DBD6 input, DBD10 output, DBD14 tested,
// DBD18 good output. Every unit that runs through a sort bin is picked, tested and put out; it
// counts as good output in the station's default good-bin range (bins 5 and above).
// DB169 holds one word per PLC error number (DBW 2 × (n − 1)): the collet of that alarm, which
// the control channel's SET writes.
constexpr int kStatsBlock = 59;
constexpr int kStatsWords = 16;
constexpr int kColletBlock = 169;
constexpr int kColletWords = 4800;  // one per error bit of DB2
constexpr int kFirstGoodBin = 5;

// Adds n to the S7 double word (big-endian) at byte `at`, wrapping at 32 bits.
void AddS7Dword(std::span<uint8_t> block, size_t at, uint32_t n);

// Counts `units` units of sort bin `bin` into DB59's bytes (as held in the image); a block too
// short for the counters is left alone. The counters wrap at 32 bits as the PLC's do.
void CountStatistics(std::span<uint8_t> db59, int bin, uint32_t units, int testMs);

}  // namespace softplc

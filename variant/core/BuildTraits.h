#pragma once
#include "core/BuildTraitsTypes.h"

#include <array>
#include <cstdint>

// The variant program's values of what the two builds differ in by value only (the primary
// build's are in core/BuildTraits.h).
namespace build {

inline constexpr const char* kProgramName = "halbreck-variant";

// The orientation vision's retest confirmations take the numbers of the QA bins' retests, which
// the variant's count form does not have.
inline constexpr std::array<ResourceEdit, 6> kResourceEdits{{
    {521, "End Lot"},
    {3015, "Are you sure want to trigger Vision Polarity ?"},
    {3089, nullptr},
    {3090, nullptr},
    {3289, "Are you sure want to retest Orientation Vision All Reject A?"},
    {3290, "Are you sure want to retest Orientation Vision All Reject B?"},
}};

// The soft PLC's handshake block DB1 in words, the most words of its error block DB2, and the
// bytes of DB1 that carry the link's option bits (every other bit of them goes out as 0).
inline constexpr int kHandshakeWords = 16;
inline constexpr unsigned kErrorBlockMaxWords = 200;
inline constexpr std::array<int, 13> kHandshakeOptionBytes{
    {12, 13, 18, 19, 20, 21, 22, 23, 26, 28, 29, 30, 31}};

// The tubes whose bin numbers DB11 holds, and the words from DB11.DBW106 that cover them.
inline constexpr int kTubes = 16;
inline constexpr int kTubeRangeWords = 41;
// The bits of DB1.DBW10 and DBW14 that carry the cycle and test time (three BCD digits, the top
// four bits unused).
inline constexpr uint16_t kCycleTimeDigits = 0x0FFF;
// The tape-reel colour warning before the station's digit.
inline constexpr const char* kTapeReelWarning = "Please make sure TapeReel ";
// The scan rate and QA sample a missing Test settings key is created with.
inline constexpr int kNewTestKeyScanRate = 300;
inline constexpr int kNewTestKeyQASample = 25;
// The bin-scan dialog always offers "Abort Scan": it has no bin-slip rule and no debug label.
inline constexpr bool kPrintBinAbortScanRule = false;

// The collet and clamper use counters (120, kept in the registry beside the deactivation flags).
inline constexpr bool kColletCounters = true;

// The input/output count engine (CCFTVarianceCount): the vision-reject bins it counts, whether a
// QA bin retest exists, the sorter bins per side of machine types 4 and 5 (the others have 128),
// the machine types 0 .. n-1 whose count report it writes, whether the turret and turntable
// retest outputs are rejects (their report lines then stand before the vision class lines, on
// machine type 0 named with the side) or good units (their lines after the QA bin's), and whether
// the RV71 report lists side B's clear-bin and QA bin outputs.
inline constexpr unsigned kCountVisionRejectBins = 0;
inline constexpr bool kCountQaRetest = false;
inline constexpr unsigned kCountWideSorterBins = 128;
inline constexpr int kCountReportTypes = 4;
inline constexpr bool kCountTurretRetestIsReject = true;
inline constexpr bool kCountRV71SideBOutputs = false;

}  // namespace build

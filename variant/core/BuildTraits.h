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

// A bin's line in the host file link's lot summaries (bin number, "Pass" or "Fail", units, name).
inline constexpr const char* kSummaryBinLine = "Bin%4d %.4s   %6d Units         %s";
// Whether clearing a lot's data in the host file link names the bins afresh (the variant's bins
// stay unnamed until the host's bin table or the tester's bin definition names them).
inline constexpr bool kLotClearNamesBins = false;
// Whether the serial tester link knows the Aemulus tester (type 4: its "#", "C" and "I" answers,
// its "S" site reply) and the "Y" low-yield trigger; without, every link treats "#", "C" and "I"
// as other testers' do, and "S" and "Y" are unknown codes.
inline constexpr bool kTesterAemulusCodes = false;
// Whether a Honeywell reel-label reader's trigger starts the program's own no-read countdown
// (the read time-out in seconds); without, the reader alone decides when a read ends.
inline constexpr bool kHoneywellNoReadTimer = false;
// Whether the handheld scanner reads multi-bin ("MBinA"), single-bin ("SBin A") and V-container
// ("Bin V") scans; without them the first two are invalid and "Bin V.." is a plain bin scan.
inline constexpr bool kHandheldContainerScans = false;
// The bins 0 to n - 1 the bin barcode keeps a manual-scan flag for.
inline constexpr unsigned kManualScanBins = 129;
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

// The error history's day files: the box told when their folder cannot be made (its caption,
// whether it warns) and the separator between the folder and a day file's name (the name is told
// in the day file's boxes).
inline constexpr const char* kErrHistoryFolderBoxCaption = "Error Log Manager";
inline constexpr bool kErrHistoryFolderBoxWarns = false;
inline constexpr const char* kErrHistoryDayFileSeparator = "/";

// The collet and clamper use counters (120, kept in the registry beside the deactivation flags).
inline constexpr bool kColletCounters = true;

// The high-yield group: the primary keeps the yields, the mapping and pre-run bookkeeping and its
// switches beside the map; the other build only the switch, the map and the two pre-run values.
// The most words each of DB84, DB86, DB87 and DB88 may hold.
inline constexpr bool kHighYieldFullGroup = false;
inline constexpr int kHighYieldBlockWords = 33;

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

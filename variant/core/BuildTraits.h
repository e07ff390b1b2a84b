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
inline constexpr std::array<ResourceEdit, 7> kResourceEdits{{
    {310, "Cannot find previous ChipType !"},  // the lot start's Cancel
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
inline constexpr bool kStartUpContinuesWithoutLot = false;
// Whether the product directory's and sub-chip type editor's grids title their columns by the
// customer (device names for customer 1); without, they keep their own titles.
inline constexpr bool kMasterGridTitlesByCustomer = false;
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

// The QM host's alert window: its caption, its headline and its instruction.
inline constexpr const char* kQMAlertCaption = "Quelm Master Alert";
inline constexpr const char* kQMAlertHeadline = "QUELMaster ALERT";
inline constexpr const char* kQMAlertInstruction =
    "Please check at QUELMaster Terminal for further instructions!";
// The caption of the QM host's NG bin map.
inline constexpr const char* kNgBinMapCaption = "Test Handler NG Bin Configuration For QM";

// The collet and clamper use counters (120, kept in the registry beside the deactivation flags).
inline constexpr bool kColletCounters = true;

// The data blocks a first start (no block list in the registry yet) registers with the PLC
// manager: DB3, where the link puts the machine yield counter back, and DB12, where the bins,
// tape stations and lot quantities put their counters back.
inline constexpr std::array<int, 2> kFirstStartDataBlocks{{3, 12}};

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
// Whether the count form has the reject-class pages (six vision pages, "Other Output (UR)",
// "Variance Counter"); with them the "Other Output" page stands after the summary, its O/S B and
// QA bin edits are writable and show no hints, and the tape page is captioned "Tape Station".
inline constexpr bool kCountRejectClassPages = true;
// Whether the soft PLC's "UR" names a reject class (its counter word of DB12 from DBW900 on);
// without, it names an other-reject bin, whose reject place's word it empties.
inline constexpr bool kRejectClearNamesClass = true;

// The tooling lifespan counters: the bytes of DB18 and the box of a short one, the other counters
// (1 to n), whether the store keeps a reset-counter password level, the reset-error level's
// default, and the IMQ values of DB19 (none: no DB19) with the box of a short DB19.
inline constexpr int kLifespanBytes = 1600;
inline constexpr const char* kLifespanShortBlock =
    "Unable to read DB18. Size must > 1600 Double Word!";
inline constexpr const char* kLifespanShortBlockCaption = "Counter Life Span - DB18 Read";
inline constexpr int kLifespanOtherCounters = 48;
inline constexpr bool kLifespanResetCounterLevel = false;
inline constexpr int kLifespanResetErrorLevel = 9;
inline constexpr int kLifespanImqValues = 60;
inline constexpr int kLifespanImqBytes = 1200;
// Other lifespan counters on the manual-mode window's pages.
inline constexpr int kManualOtherCounters = 48;

// DB52 of the PLC user settings: the most words it holds, its fixed length (0: the soft PLC's,
// learned at the first read), and whether it carries the special-feature words and bits (and the
// first read's size check that goes with them).
inline constexpr int kUserSettingsMaxWords = 170;
inline constexpr unsigned kUserSettingsFixedWords = 0;
inline constexpr bool kUserSettingsSpecialFeatures = false;

// Whether the module-timer group keeps the switch that takes the machine cycle and test times
// from DB98 instead of DB1.
inline constexpr bool kModuleTimerCycleSwitch = true;
// The module timer window: the tag of its calculation page, label switch and Apply (shown from
// that level at a resize), whether Apply itself asks for the administrator's level with its own
// "Access denied !!" box, and the text of the box with the machine's rating.
inline constexpr int kModuleTimerControlsTag = 0;
inline constexpr bool kModuleTimerApplyAccessDenied = true;
inline constexpr const char* kModuleTimerRatingText = "Machine Specification: 27k @ 80ms test time";

// The lot start's control codes: the TCP tester links their table switches, and the package text
// of "#R4" (the primary's stored vision recipes are named with a trailing blank).
inline constexpr int kTcpTesterLinks = 6;
inline constexpr const char* kPackage4Text = "PKG4";

// A tape station's reel-label processor: whether the label-received hook writes its "Label
// Scanned" line and hands the taped quantity on; whether every good read publishes the label
// (the scanner window's label data, the SECS/GEM link, the DB52 new-reel bit); whether three scan
// errors abort the reel in the soft PLC only, told in the station log and the error window,
// instead of the processor's own abort with its box.
inline constexpr bool kReelLabelScannedLine = false;
inline constexpr bool kPublishTapeLabel = true;
inline constexpr bool kScanLimitAbortsInPlcOnly = true;
// Whether the flexible bin assignment's sort-bin lookup takes the bin as a program bin while the
// flexible sort is on (its location bin, 1 when it has none, 0 when unknown).
inline constexpr bool kSorterBinFollowsFlexiSort = true;

}  // namespace build

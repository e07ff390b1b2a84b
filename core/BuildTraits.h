#pragma once
#include "core/BuildTraitsTypes.h"

#include <array>
#include <cstdint>

// What the two programs built from this tree differ in by value only: sizes and table entries.
// Code that is the same in both builds reads them here; the variant build's values are in
// variant/core/BuildTraits.h, which takes this file's place there.
namespace build {

// The program this build makes, for its own messages.
inline constexpr const char* kProgramName = "halbreck";

inline constexpr std::array<ResourceEdit, 0> kResourceEdits{};

// The soft PLC's handshake block DB1 in words, the most words of its error block DB2, and the
// bytes of DB1 that carry the link's option bits (every other bit of them goes out as 0).
inline constexpr int kHandshakeWords = 18;
inline constexpr unsigned kErrorBlockMaxWords = 300;
inline constexpr std::array<int, 15> kHandshakeOptionBytes{
    {12, 13, 18, 19, 20, 21, 22, 23, 26, 29, 30, 31, 33, 34, 35}};

// A bin's line in the host file link's lot summaries (bin number, "Pass" or "Fail", units, name).
inline constexpr const char* kSummaryBinLine = "Bin%4d %.4s   %6d units         %.30s";
// Whether clearing a lot's data in the host file link names the bins afresh (the variant's bins
// stay unnamed until the host's bin table or the tester's bin definition names them).
inline constexpr bool kLotClearNamesBins = true;
// Whether the host file link window's start continues the current side's lot even when the side
// holds none (its continue then fails, or writes its history line without a lot ID); without,
// a side that never had a lot has nothing to continue at the start.
inline constexpr bool kStartUpContinuesWithoutLot = true;
// Whether the product directory's and sub-chip type editor's grids title their columns by the
// customer (device names for customer 1); without, they keep their own titles.
inline constexpr bool kMasterGridTitlesByCustomer = true;
// Whether the serial tester link knows the Aemulus tester (type 4: its "#", "C" and "I" answers,
// its "S" site reply) and the "Y" low-yield trigger; without, every link treats "#", "C" and "I"
// as other testers' do, and "S" and "Y" are unknown codes.
inline constexpr bool kTesterAemulusCodes = true;
// Whether a Honeywell reel-label reader's trigger starts the program's own no-read countdown
// (the read time-out in seconds); without, the reader alone decides when a read ends.
inline constexpr bool kHoneywellNoReadTimer = true;
// Whether the handheld scanner reads multi-bin ("MBinA"), single-bin ("SBin A") and V-container
// ("Bin V") scans; without them the first two are invalid and "Bin V.." is a plain bin scan.
inline constexpr bool kHandheldContainerScans = true;
// The bins 0 to n - 1 the bin barcode keeps a manual-scan flag for.
inline constexpr unsigned kManualScanBins = 257;
// The tubes whose bin numbers DB11 holds, and the words from DB11.DBW106 that cover them.
inline constexpr int kTubes = 24;
inline constexpr int kTubeRangeWords = 50;
// The bits of DB1.DBW10 and DBW14 that carry the cycle and test time (four BCD digits).
inline constexpr uint16_t kCycleTimeDigits = 0xFFFF;
// The tape-reel colour warning before the station's digit.
inline constexpr const char* kTapeReelWarning = "Please make sure TapeReel";
// The scan rate and QA sample a missing Test settings key is created with.
inline constexpr int kNewTestKeyScanRate = 50;
inline constexpr int kNewTestKeyQASample = 70;
// The bin-scan dialog hides "Abort Scan" while bin slips are on, and its hidden debug label
// shows it again in debug mode.
inline constexpr bool kPrintBinAbortScanRule = true;

// The error history's day files: the box told when their folder cannot be made (its caption,
// whether it warns) and the separator between the folder and a day file's name (the name is told
// in the day file's boxes).
inline constexpr const char* kErrHistoryFolderBoxCaption = "ErrorLog Directory";
inline constexpr bool kErrHistoryFolderBoxWarns = true;
inline constexpr const char* kErrHistoryDayFileSeparator = "\\";

// The QM host's alert window: its caption, its headline and its instruction.
inline constexpr const char* kQMAlertCaption = "QM Alert";
inline constexpr const char* kQMAlertHeadline = "QM ALERT";
inline constexpr const char* kQMAlertInstruction =
    "Please check at QM Terminal for further instructions!";
// The caption of the QM host's NG bin map.
inline constexpr const char* kNgBinMapCaption =
    "Test Handler NG Bin Configuration (QM Bin Summary Feature)";

// The collet and clamper use counters (120, kept in the registry beside the deactivation flags).
inline constexpr bool kColletCounters = false;

// The data blocks a first start (no block list in the registry yet) registers with the PLC
// manager: those the program reads through it at its start.
inline constexpr std::array<int, 0> kFirstStartDataBlocks{};

// The high-yield group: the primary keeps the yields, the mapping and pre-run bookkeeping and its
// switches beside the map; the other build only the switch, the map and the two pre-run values.
// The most words each of DB84, DB86, DB87 and DB88 may hold.
inline constexpr bool kHighYieldFullGroup = true;
inline constexpr int kHighYieldBlockWords = 42;

// The input/output count engine (CCFTVarianceCount): the vision-reject bins it counts, whether a
// QA bin retest exists, the sorter bins per side of machine types 4 and 5 (the others have 128),
// the machine types 0 .. n-1 whose count report it writes, whether the turret and turntable
// retest outputs are rejects (their report lines then stand before the vision class lines, on
// machine type 0 named with the side) or good units (their lines after the QA bin's), and whether
// the RV71 report lists side B's clear-bin and QA bin outputs.
inline constexpr unsigned kCountVisionRejectBins = 20;
inline constexpr bool kCountQaRetest = true;
inline constexpr unsigned kCountWideSorterBins = 256;
inline constexpr int kCountReportTypes = 6;
inline constexpr bool kCountTurretRetestIsReject = false;
inline constexpr bool kCountRV71SideBOutputs = true;
// Whether the count form has the reject-class pages (six vision pages, "Other Output (UR)",
// "Variance Counter"); with them the "Other Output" page stands after the summary, its O/S B and
// QA bin edits are writable and show no hints, and the tape page is captioned "Tape Station".
inline constexpr bool kCountRejectClassPages = false;
// Whether the soft PLC's "UR" names a reject class (its counter word of DB12 from DBW900 on);
// without, it names an other-reject bin, whose reject place's word it empties.
inline constexpr bool kRejectClearNamesClass = false;

// The tooling lifespan counters: the bytes of DB18 and the box of a short one, the other counters
// (1 to n), whether the store keeps a reset-counter password level, the reset-error level's
// default, and the IMQ values of DB19 (none: no DB19) with the box of a short DB19.
inline constexpr int kLifespanBytes = 1452;
inline constexpr const char* kLifespanShortBlock =
    "Unable to read DB18. Size must > 1448 Double Word!";
inline constexpr const char* kLifespanShortBlockCaption = "Counter Life Span - Read";
inline constexpr int kLifespanOtherCounters = 50;
inline constexpr bool kLifespanResetCounterLevel = true;
inline constexpr int kLifespanResetErrorLevel = 0;
inline constexpr int kLifespanImqValues = 0;
inline constexpr int kLifespanImqBytes = 0;
// Other lifespan counters on the manual-mode window's pages.
inline constexpr int kManualOtherCounters = 20;

// DB52 of the PLC user settings: the most words it holds, its fixed length (0: the soft PLC's,
// learned at the first read), and whether it carries the special-feature words and bits (and the
// first read's size check that goes with them).
inline constexpr int kUserSettingsMaxWords = 268;
inline constexpr unsigned kUserSettingsFixedWords = 268;
inline constexpr bool kUserSettingsSpecialFeatures = true;

// Whether the module-timer group keeps the switch that takes the machine cycle and test times
// from DB98 instead of DB1.
inline constexpr bool kModuleTimerCycleSwitch = false;
// The module timer window: the tag of its calculation page, label switch and Apply (shown from
// that level at a resize), whether Apply itself asks for the administrator's level with its own
// "Access denied !!" box, and the text of the box with the machine's rating.
inline constexpr int kModuleTimerControlsTag = 10;
inline constexpr bool kModuleTimerApplyAccessDenied = false;
inline constexpr const char* kModuleTimerRatingText = "Machine Specification:";

// The lot start's control codes: the TCP tester links their table switches, and the package text
// of "#R4" (the primary's stored vision recipes are named with a trailing blank).
inline constexpr int kTcpTesterLinks = 4;
inline constexpr const char* kPackage4Text = "PKG4 ";

// A tape station's reel-label processor: whether the label-received hook writes its "Label
// Scanned" line and hands the taped quantity on; whether every good read publishes the label
// (the scanner window's label data, the SECS/GEM link, the DB52 new-reel bit); whether three scan
// errors abort the reel in the soft PLC only, told in the station log and the error window,
// instead of the processor's own abort with its box.
inline constexpr bool kReelLabelScannedLine = true;
inline constexpr bool kPublishTapeLabel = false;
inline constexpr bool kScanLimitAbortsInPlcOnly = false;
// Whether the flexible bin assignment's sort-bin lookup takes the bin as a program bin while the
// flexible sort is on (its location bin, 1 when it has none, 0 when unknown).
inline constexpr bool kSorterBinFollowsFlexiSort = false;

}  // namespace build

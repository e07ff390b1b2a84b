#pragma once
#include <array>
#include <cstddef>

// The variant program's counter refreshes as tables: what each DB12 word feeds (its count-form
// edit, its other-reject bin, its count-engine setter), what each retest-limit alarm says, where
// each sorter bin is reported by machine type, and the lifespan counters the run-start check
// walks. Addresses are S7 byte addresses of DB12.
namespace variant_refresh {

// The count engine's setter a word goes to.
enum class TEngine {
    ClearBinTurret,
    ClearBinClamper,
    OSReject,
    QABin,
    VisionReject,  // Kind: 0 top, 1 3D or 5S, 2 bottom
    TurretRetest,  // Kind: 0 turret, 1 turntable
    VisionClass,   // Kind: the vision station (TVisionStation), Class: its class
};

// The per-class setters' stations, in the order of the count form's pages.
enum TVisionStation { kBottom, kTop, kSide, k3D, k5S, kOrientation };

struct TCounterRow {
    int Address;
    const char* Edit;  // the count form's edit
    int Bin;           // the other-reject bin it feeds
    TEngine Engine;
    int Side;  // 0 A, 1 B
    int Kind;
    int Class;
    // Per-class rows: the alarm's title and the counter's name ("<title>: Retest limit reached,
    // please trigger retest for <name> A !"); plain rows have none.
    const char* Title = nullptr;
    const char* Name = nullptr;
    bool Purge = false;  // the purge test (the "Other Output (UR)" page), else the vision test
};

// The plain counters: nothing while the other-reject sorter is "Activated".
constexpr TCounterRow kPlainCounters[18] = {
    {328, "edtClearBinTurretA", 99, TEngine::ClearBinTurret, 0, 0, 0},
    {330, "edtClearBinTurretB", 299, TEngine::ClearBinTurret, 1, 0, 0},
    {332, "edtClearBinClamperA", 100, TEngine::ClearBinClamper, 0, 0, 0},
    {334, "edtClearBinClamperB", 300, TEngine::ClearBinClamper, 1, 0, 0},
    {336, "edtOSRejectBinA", 103, TEngine::OSReject, 0, 0, 0},
    {338, "edtOSRejectBinB", 303, TEngine::OSReject, 1, 0, 0},
    {340, "edtQABinA", 104, TEngine::QABin, 0, 0, 0},
    {342, "edtVisionTopRejectA", 20, TEngine::VisionReject, 0, 0, 0},
    {344, "edtVision3DOr5SRejectA", 40, TEngine::VisionReject, 0, 1, 0},
    {346, "edtVisionBottomRejectA", 10, TEngine::VisionReject, 0, 2, 0},
    {368, "edtQABinB", 304, TEngine::QABin, 1, 0, 0},
    {370, "edtVisionTopRejectB", 220, TEngine::VisionReject, 1, 0, 0},
    {372, "edtVision3DOr5SRejectB", 240, TEngine::VisionReject, 1, 1, 0},
    {374, "edtVisionBottomRejectB", 210, TEngine::VisionReject, 1, 2, 0},
    {812, "edtTurretRetestA", 101, TEngine::TurretRetest, 0, 0, 0},
    {814, "edtTurretRetestB", 301, TEngine::TurretRetest, 1, 0, 0},
    {816, "edtTurnTableRetestA", 102, TEngine::TurretRetest, 0, 1, 0},
    {818, "edtTurnTableRetestB", 302, TEngine::TurretRetest, 1, 1, 0},
};

#define KV_VISION(address, edit, bin, station, cls, title, name)                      \
    {                                                                                 \
        address, edit, bin, TEngine::VisionClass, 0, station, cls, title, name, false \
    }
#define KV_PURGE(address, edit, bin, engine, kind, title)          \
    {                                                              \
        address, edit, bin, engine, 0, kind, 0, title, title, true \
    }
// The per-class counters of side A, each with its retest-limit alarm.
constexpr TCounterRow kClassCounters[35] = {
    KV_VISION(900, "edtBottomVisionAllRejectA", 10, kBottom, 0, "Bottom Vision",
              "Bottom Vision All Reject"),
    KV_VISION(902, "edtBottomVisionOrientationRejectA", 11, kBottom, 1, "Bottom Vision",
              "Bottom Vision Orientation Reject"),
    KV_VISION(904, "edtBottomVisionMarkRejectA", 12, kBottom, 2, "Bottom Vision",
              "Bottom Vision Mark Reject"),
    KV_VISION(906, "edtBottomVisionPackageRejectA", 13, kBottom, 3, "Bottom Vision",
              "Bottom Vision Package Reject"),
    KV_VISION(908, "edtBottomVisionLeadRejectA", 14, kBottom, 4, "Bottom Vision",
              "Bottom Vision Lead Reject"),
    KV_VISION(920, "edtTopVisionAllRejectA", 20, kTop, 0, "Top Vision", "Top Vision All Reject"),
    KV_VISION(922, "edtTopVisionOrientationRejectA", 21, kTop, 1, "Top Vision",
              "Top Vision Orientation Reject"),
    KV_VISION(924, "edtTopVisionMarkRejectA", 22, kTop, 2, "Top Vision", "Top Vision Mark Reject"),
    KV_VISION(926, "edtTopVisionPackageRejectA", 23, kTop, 3, "Top Vision",
              "Top Vision Package Reject"),
    KV_VISION(928, "edtTopVisionLeadRejectA", 24, kTop, 4, "Top Vision", "Top Vision Lead Reject"),
    KV_VISION(930, "edtTopVisionIncomingRejectA", 25, kTop, 5, "Top Vision",
              "Top Vision Incoming Reject"),
    KV_VISION(932, "edtTopVisionDMCRejectA", 26, kTop, 6, "Top Vision", "Top Vision DMC Reject"),
    KV_VISION(934, "edtTopVisionForeignMaterialA", 27, kTop, 7, "Top Vision",
              "Top Vision Foreign Material Reject"),
    KV_VISION(940, "edtSideVisionAllRejectA", 30, kSide, 0, "Side Vision",
              "Side Vision All Reject"),
    KV_VISION(942, "edtSideVisionOrientationRejectA", 31, kSide, 1, "Side Vision",
              "Side Vision Orientation Reject"),
    KV_VISION(944, "edtSideVisionMarkRejectA", 32, kSide, 2, "Side Vision",
              "Side Vision Mark Reject"),
    KV_VISION(946, "edtSideVisionPackageRejectA", 33, kSide, 3, "Side Vision",
              "Side Vision Package Reject"),
    KV_VISION(948, "edtSideVisionLeadRejectA", 34, kSide, 4, "Side Vision",
              "Side Vision Lead Reject"),
    KV_VISION(960, "edt3DVisionAllRejectA", 40, k3D, 0, "3D Vision", "3D Vision All Reject"),
    KV_VISION(962, "edt3DVisionOrientationRejectA", 41, k3D, 1, "3D Vision",
              "3D Vision Orientation Reject"),
    KV_VISION(964, "edt3DVisionMarkRejectA", 42, k3D, 2, "3D Vision", "3D Vision Mark Reject"),
    KV_VISION(966, "edt3DVisionPackageRejectA", 43, k3D, 3, "3D Vision",
              "3D Vision Package Reject"),
    KV_VISION(968, "edt3DVisionLeadRejectA", 44, k3D, 4, "3D Vision", "3D Vision Lead Reject"),
    KV_VISION(980, "edt5SVisionAllRejectA", 50, k5S, 0, "5S Vision", "5S Vision All Reject"),
    KV_VISION(982, "edt5SVisionOrientationRejectA", 51, k5S, 1, "5S Vision",
              "5S Vision Orientation Reject"),
    KV_VISION(984, "edt5SVisionMarkRejectA", 52, k5S, 2, "5S Vision", "5S Vision Mark Reject"),
    KV_VISION(986, "edt5SVisionPackageRejectA", 53, k5S, 3, "5S Vision",
              "5S Vision Package Reject"),
    KV_VISION(988, "edt5SVisionLeadRejectA", 54, k5S, 4, "5S Vision", "5S Vision Lead Reject"),
    KV_VISION(1000, "edtOrientationVisionAllRejectA", 60, kOrientation, 0, "Orientation Vision",
              "Orientation Vision All Reject"),
    KV_PURGE(1078, "edtClearBinTurretAWithUR", 99, TEngine::ClearBinTurret, 0, "Clear Bin Turret"),
    KV_PURGE(1080, "edtClearBinClamperAWithUR", 100, TEngine::ClearBinClamper, 0,
             "Clear Bin Clamper"),
    KV_PURGE(1082, "edtTurretRetestAWithUR", 101, TEngine::TurretRetest, 0, "Turret Retest Bin"),
    KV_PURGE(1084, "edtTurnTableRetestAWithUR", 102, TEngine::TurretRetest, 1,
             "Clamper Retest Bin"),
    KV_PURGE(1086, "edtOSRejectBinAWithUR", 103, TEngine::OSReject, 0, "Open Short Bin"),
    KV_PURGE(1088, "edtQABinAWithUR", 104, TEngine::QABin, 0, "QA Bin"),
};
#undef KV_VISION
#undef KV_PURGE

// The variance counters of side A: their words and other-reject bins (vision, test, clear bin).
constexpr int kVarianceCounterAddress[3] = {1788, 1790, 1792};
constexpr int kVarianceCounterBin[3] = {190, 191, 192};

// Where sorter bin n is reported, counted and tested, and how its alarm names it.
struct TSortBinPlace {
    int ReportBin;         // the location bin of the full-bin report and of the limit test's kind
    unsigned Side, Index;  // the count engine's output count
    char Drawer;           // 'A' or 'B'
    int Number;            // the bin's number in its drawer
};
// Machine types 1 and 2 divide the sorter in drawers A (bins 1 to 64) and B (65 to 128); type 1
// counts drawer B on side B.
constexpr TSortBinPlace SortBinPlace(int n, int machineType)
{
    if (n >= 65 && (machineType == 1 || machineType == 2))
        return {n - 64, machineType == 1 ? 1u : 0u, unsigned(machineType == 1 ? n - 65 : n - 1),
                'B', n - 64};
    return {n, 0u, unsigned(n - 1), 'A', n};
}

// The lifespan counters in the order the run-start check reports them: test probes 1 to 8,
// sorter chutes 1 to 4 (A1, A2, B1, B2), other counters 1 to 48.
enum TLifespanKind { kTestProbe, kSorterChute, kOtherCounter };
struct TLifespanRow {
    TLifespanKind Kind;
    int Number;  // within its kind
};
constexpr int kLifespanCounters = 60;
constexpr std::array<TLifespanRow, kLifespanCounters> LifespanRows()
{
    std::array<TLifespanRow, kLifespanCounters> rows{};
    for (int i = 0; i < kLifespanCounters; ++i)
        rows[size_t(i)] = i < 8    ? TLifespanRow{kTestProbe, i + 1}
                          : i < 12 ? TLifespanRow{kSorterChute, i - 7}
                                   : TLifespanRow{kOtherCounter, i - 11};
    return rows;
}
constexpr auto kLifespanRows = LifespanRows();

// DB98: the base of the overall module timer at byte 0, timer n at byte 4n, the machine cycle
// time and the test time in milliseconds at bytes 900 and 904.
constexpr int kModuleTimerBlock = 98;
constexpr int kModuleTimerWords = 454;
constexpr int kModuleTimers = 96;
constexpr int kMachineCycleTimeByte = 900;
constexpr int kMachineTestTimeByte = 904;

}  // namespace variant_refresh

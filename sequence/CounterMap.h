#pragma once
#include <array>
#include <cstddef>

// Where the machine cycle finds each counter in the soft PLC's blocks: S7 byte addresses of DB12
// (the sort-bin area DBW0 to DBW758, the variance area from DBW328, the vision-retest area from
// DBW1700), DB94, DB39 and DB98, with what each reject place and retest counter feeds.
namespace counter_map {

// S7 byte of sort bin n's counter in DB12.
constexpr std::size_t SortBinOffset(int n)
{
    if (n <= 20) return std::size_t(2 * (n - 1));
    if (n <= 64) return std::size_t(96 + 2 * (n - 21));
    if (n <= 128) return std::size_t(200 + 2 * (n - 65));
    return std::size_t(490 + 2 * (n - 129));
}

constexpr int kTapeCountAddress[6] = {46, 54, 62, 70, 78, 86};
constexpr int kEmptyPocketLabelAddress[6] = {184, 186, 188, 190, 752, 756};
constexpr int kBottomOrientationAddress = 352;
constexpr int kOSTestAddress = 42;

constexpr int kVarianceFirstByte = 328;  // the variance block starts at DB12.DBW328
constexpr int kInsertionAddress[2] = {348, 408};
constexpr int kEmptyPocketAddress[6] = {352, 354, 356, 358, 472, 474};
constexpr int kTapeCounterAddress[4] = {376, 384, 392, 400};  // tape stations 7 to 10

// A reject place: its word, its other-reject bin, and how it is counted.
struct TRejectPlace {
    int Address;
    int OtherRejectBin;
    int Side;        // 0 A, 1 B
    int Kind;        // 0 clear bin turret, 1 clear bin clamper, 2 O/S reject, 3 QA bin, 4 vision
    int VisionKind;  // for Kind 4: 0 top, 1 3D/5S, 2 bottom
    const char* MachineData;  // the machine data's report count
};
constexpr TRejectPlace kRejectPlaces[14] = {
    {328, 99, 0, 0, 0, "ClearBinTurret"},
    {330, 299, 1, 0, 0, "ClearBinTurret"},
    {332, 100, 0, 1, 0, "ClearBinClamper"},
    {334, 300, 1, 1, 0, "ClearBinClamper"},
    {336, 103, 0, 2, 0, "OSRejectBin"},
    {338, 303, 1, 2, 0, "OSRejectBin"},
    {340, 104, 0, 3, 0, "QABin"},
    {342, 20, 0, 4, 0, "VisionTopReject"},
    {344, 40, 0, 4, 1, "VisionLeadReject"},
    {346, 10, 0, 4, 2, "Vision3Reject"},
    {368, 304, 1, 3, 0, "QABin"},
    {370, 220, 1, 4, 0, "VisionTopReject"},
    {372, 240, 1, 4, 1, "VisionLeadReject"},
    {374, 210, 1, 4, 2, "Vision3Reject"},
};

// The turret and turntable retest counters.
struct TRetestRow {
    int Address;
    int OtherRejectBin;
    int Side;
    int Kind;  // 0 turret, 1 turntable
    const char* MachineData;
};
constexpr TRetestRow kRetestRows[4] = {
    {812, 101, 0, 0, "TurretRetest"},
    {814, 301, 1, 0, "TurretRetest"},
    {816, 102, 0, 1, "TurnTableRetest"},
    {818, 302, 1, 1, "TurnTableRetest"},
};

// The first four handler bins of each of the five multi-bin modules: the only ones counted here.
constexpr std::array<int, 20> kHandlerBinsHanded = {33, 34, 35, 36, 43, 44, 45, 46, 53, 54,
                                                    55, 56, 63, 64, 65, 66, 73, 74, 75, 76};

constexpr int kDetapeBlock = 39;
constexpr int kDetapeWords = 25;  // up to DBW48
constexpr int kDetapeAddress[3] = {44, 46, 48};

constexpr int kModuleTimerBlock = 98;
constexpr int kModuleTimers = 120;
constexpr int kModuleTimerWords = 2 * (kModuleTimers + 1);  // DBD4 to DBD480

// Tape stations 1 to 6: the DB51 QA-sample request bit (byte, mask).
constexpr int kQASampleByte[6] = {12, 12, 12, 12, 16, 16};
constexpr unsigned char kQASampleMask[6] = {1, 2, 4, 8, 1, 2};

}  // namespace counter_map

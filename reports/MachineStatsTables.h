#pragma once
// The statistics window's tables: what each value box shows, from where, and how. The design
// builds the boxes from them and the refresh fills them from them.
#include "reports/MachineStats.h"

#include <array>

class CMachineData;

namespace machinestats {

enum class Shown { Count, TwoDecimals, Duration };

using Source = double (*)(CMachineData&);

struct ValueRow {
    const char* caption;
    const char* lotBox;  // null: the lot page has none
    Source lot;
    const char* dailyBox;
    Source daily;
    Shown shown;
    const char* hint;  // null: none
};

extern const std::array<ValueRow, TfrmMachineStats::kValueRows> kValueTable;

struct ReelRow {
    const char* caption;
    const char* box;
    const char* hint;
    const char* labelHint;  // null: the box's hint only
};

extern const std::array<ReelRow, TfrmMachineStats::kReelBoxes> kReelTable;

// One hourly page: its tab, caption, the name patterns of its 24 rows and its column headings;
// Total and Hourly read the figure of an hour of the day (the Output page's pair follows the
// good-output switch at each call).
struct HourPage {
    const char* tab;
    const char* caption;
    const char* label;
    const char* total;
    const char* hourly;
    const char* totalHead;
    const char* hourlyHead;
    bool duration;
};

extern const std::array<HourPage, TfrmMachineStats::kHourPages> kHourPages;

// The value of a figure as its box shows it.
AnsiString Format(Shown shown, double value);

}  // namespace machinestats

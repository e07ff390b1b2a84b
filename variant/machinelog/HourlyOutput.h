#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <memory>

class CPLCDataBlock;

// The hourly output table of the variant's machine data: the soft PLC's production counters
// (DB59: the word at byte 4, the double words at bytes 6, 10 and 14, byte 10 the total output
// counter) and one sample of the total output counter per hour of the PC clock's day. The 24
// slots live under HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\DownTimeTimers\MachineData" as
// "TotalOutputHourly0" to "TotalOutputHourly23"; a slot keeps its value until a read in that hour
// of a later day replaces it. GUI thread only.
class CHourlyOutput {
public:
    static constexpr const char* RegistryKey =
        "\\Software\\Velmarke\\Kavron\\DownTimeTimers\\MachineData";
    static constexpr int kStatsBlock = 59;

    CHourlyOutput();   // loads the slots, a missing one written with 0
    ~CHourlyOutput();  // saves them
    CHourlyOutput(const CHourlyOutput&) = delete;
    CHourlyOutput& operator=(const CHourlyOutput&) = delete;

    bool Save() const;

    // Reads the block afresh, takes its four counters and stores the total output counter in the
    // current hour's slot. False when the block cannot be read, and, with the four counters 0,
    // when an access to it fails.
    bool ReadPLCCounters();
    // Each reads the counters first: the hour's slot; 0 for an hour above 23 or a failed read.
    unsigned GetHourlyTotalOutput(unsigned hour);
    // The hour's slot minus the slot of the hour before it (slot 23 before hour 0) when it is
    // greater, else 0 (a counter reset gives no output); 0 above 23 or after a failed read.
    unsigned GetHourlyOutput(unsigned hour);

    std::uint16_t TestTime = 0;
    std::uint32_t Counter6 = 0, TotalOutput = 0, Counter14 = 0;
    std::array<std::uint32_t, 24> Slots{};

private:
    std::unique_ptr<CPLCDataBlock> FDB59;
};

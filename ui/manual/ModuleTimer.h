#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <memory>

class CPLCDataBlock;

// The soft PLC's 120 module timers (DB98: timer n at DBD 4n, milliseconds) and their labels
// (HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\ModuleTimer", "ModuleTimerLabel1" to
// "ModuleTimerLabel120"). One object, made once and kept for the run; GUI thread only.
class CModuleTimer {
public:
    static constexpr int Timers = 120;

    CModuleTimer();
    ~CModuleTimer();
    CModuleTimer(const CModuleTimer&) = delete;
    CModuleTimer& operator=(const CModuleTimer&) = delete;

    // Reads the missing labels' defaults into the registry, the present ones into TimerLabel.
    bool LoadLabels();
    bool SaveLabels();
    // Reads DB98. A failed read shows its box once; until a read succeeds again the failure is
    // only kept in Status, so a soft PLC without the block does not stop every refresh for OK.
    bool ReadDB98();
    // Timer n as last read; 0 for a timer beyond the block the soft PLC has (a short DB98).
    uint32_t GetTimerValue(int n) const;
    // The longest of timers first to last, compared unsigned; 0 when first > last.
    uint32_t GetMaximumTimerValue(int16_t first, int16_t last) const;
    // "Unable to read DB98 !" while the block cannot be read, else empty.
    const AnsiString& Status() const { return status_; }

    const AnsiString RegistryKey = "\\Software\\Velmarke\\Kavron\\ModuleTimer";
    std::array<AnsiString, Timers> TimerLabel;

    // The default label of timer n (1 to 114); "" for the rest.
    static AnsiString DefaultLabel(int n);

private:
    std::unique_ptr<CPLCDataBlock> block_;
    bool boxShown_ = false;
    AnsiString status_;
};

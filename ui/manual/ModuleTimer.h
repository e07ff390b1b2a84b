#pragma once
#include "platform/rtl/Types.h"

#include <array>

// The labels of the soft PLC's 120 module timers (HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\ModuleTimer", "ModuleTimerLabel1" to "ModuleTimerLabel120"). One
// object, made once and kept for the run; GUI thread only. The timers themselves (DB98) are read
// by the worker thread's refresh, which fills the window's boxes.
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

    const AnsiString RegistryKey = "\\Software\\Velmarke\\Kavron\\ModuleTimer";
    std::array<AnsiString, Timers> TimerLabel;
};

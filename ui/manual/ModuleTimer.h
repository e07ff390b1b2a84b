#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <atomic>

// The labels of the soft PLC's 120 module timers (HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\ModuleTimer", "ModuleTimerLabel1" to "ModuleTimerLabel120"). One
// object, made once and kept for the run; GUI thread only. The timers themselves (DB98) are read
// by the worker thread's refresh, which fills the window's boxes. Where the build has it
// (build::kModuleTimerCycleSwitch), the group also keeps "ActivateReadMcCycleTestTime": the
// machine cycle and test times come from DB98.DBD900 and DBD904 (the worker's module-timer
// refresh) instead of DB1; it is read after the labels and written after them, and the worker
// thread and the PLC link read it directly.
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
    // A changed value is stored and the group saved; an equal one writes nothing.
    void SetActivateReadMcCycleTestTime(bool on);

    const AnsiString RegistryKey = "\\Software\\Velmarke\\Kavron\\ModuleTimer";
    std::array<AnsiString, Timers> TimerLabel;
    std::atomic<bool> ActivateReadMcCycleTestTime{false};
};

#pragma once
#include "plc/PLCDataBlock.h"

#include <cstdint>
#include <memory>

// The soft PLC's timer block DB10, of which the program sets one word: the sealing time, DBW38,
// as S5TIME with the 10 ms base. Every write sends the whole block as just read. The setting
// lives in HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\PLC\Timers" value "SealingTime" (ms).
// GUI thread only.
class CPLCTimersDB {
public:
    // Takes the soft PLC's sealing time as the first-start value, loads the registry's and sends
    // it.
    CPLCTimersDB();
    // Saves SealingTime once more.
    ~CPLCTimersDB();
    CPLCTimersDB(const CPLCTimersDB&) = delete;
    CPLCTimersDB& operator=(const CPLCTimersDB&) = delete;

    // Stores, sends (rounded down to 10 ms, at most 9990 ms) and saves; the save's result.
    bool SetSealingTime(uint32_t milliseconds);

    static constexpr int SealingTimeAddress = 38;
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\PLC\\Timers";

    uint32_t SealingTime = 80;

private:
    bool WriteSealingTime();
    bool LoadSettings();
    bool SaveSettings();

    std::unique_ptr<CPLCDataBlock> DB10;
};

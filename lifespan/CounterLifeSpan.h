#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <vector>

// The tooling lifespan counters the soft PLC keeps in DB18, and their settings (HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\LifeSpanCounter"): the feature's switch, the password levels and one
// limit per counter, 0 meaning none. What the manual-mode pages need of the lifespan counters;
// the lifespan window builds on it. GUI thread only.
class CCounterLifeSpan {
public:
    static constexpr int DB = 18;
    static constexpr int Bytes = 1452;

    CCounterLifeSpan();

    bool Activated = false;
    int SetLimitPasswordLevel = 9;
    int ResetErrorPasswordLevel = 0;
    int ResetCounterPasswordLevel = 8;
    std::array<uint32_t, 8> TestProbeCounterLimit{};    // probes 1 to 8
    std::array<uint32_t, 4> SorterChuteCounterLimit{};  // chutes A1, A2, B1, B2
    std::array<uint32_t, 50> OtherLifeSpanCounterLimit{};

    // DB18 into the buffer; a failure shows "Unable to read LifeSpan Counter DB18!!".
    bool ReadCounters();
    // The current counters as last read; 0 while not Activated.
    uint32_t GetTestProbeCounter(int n) const;
    uint32_t GetSorterChuteCounter(int n) const;
    uint32_t GetOtherCounter(unsigned n) const;
    // Switches the feature on: reads DB18 and the settings.
    bool Activate();
    // The settings group: missing values are written from the object.
    bool LoadSettings();
    bool SaveSettings();

    const AnsiString RegistryKey = "\\Software\\Velmarke\\Kavron\\LifeSpanCounter";

private:
    uint32_t Dword(int address) const;
    std::vector<uint8_t> buffer_;  // DB18 in S7 byte order
};

#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <utility>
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
    // The counters as last read; 0 while not Activated. Each getter reads DB18 again when asked
    // for the index of its own previous call, so a page filled in rising order reads once and a
    // caller polling one counter sees it move; a failed read gives 0.
    uint32_t GetTestProbeCounter(int n);         // probes 1 to 8
    uint32_t GetSorterChuteCounter(int n);       // chutes 1 to 4: A1, A2, B1, B2
    uint32_t GetOtherCounter(unsigned n);        // 1 to 50
    uint32_t GetActualCounter(int n);            // accumulated: probes 1-8, chutes 9-12
    uint32_t GetActualOtherCounter(unsigned n);  // accumulated other counters 1 to 50
    // While Activated and DB18 reads: the current counter takes the value and the whole block
    // goes back to the soft PLC; a failed write shows "Unable to write LifeSpan Counter DB18!!".
    void SetTestProbeCounter(int n, int value);
    void SetSorterChuteCounter(int n, int value);
    void SetOtherCounter(unsigned n, int value);
    // Switches the feature on: reads DB18 and the settings, the saved counters going to the
    // block, and writes the block back; the write's result.
    bool Activate();
    // The settings group: missing values are written from the object. While Activated the saved
    // counters are loaded into the buffer too.
    bool LoadSettings();
    // Reads DB18, then writes the whole group with every counter of the block as a saved value.
    bool SaveSettings();
    // The buffer to the soft PLC.
    bool WriteCounters();

    const AnsiString RegistryKey = "\\Software\\Velmarke\\Kavron\\LifeSpanCounter";

    // Addresses in DB18 of each counter (S7 double words); -1 outside the counter's range.
    static int TestProbeAddress(int n);
    static int SorterChuteAddress(int n);
    static int OtherAddress(unsigned n);
    static int ActualAddress(int n);
    static int ActualOtherAddress(unsigned n);
    // The saved value's name of every counter and its address.
    static std::vector<std::pair<AnsiString, int>> SavedCounters();

private:
    uint32_t Dword(int address) const;
    uint32_t Get(int address, int n, int& last);
    void Set(int address, int value);
    void Store(int address, uint32_t value);
    int lastProbe_ = 0, lastChute_ = 0, lastOther_ = 0, lastActual_ = 0, lastActualOther_ = 0;
    std::vector<uint8_t> buffer_;  // DB18 in S7 byte order
};

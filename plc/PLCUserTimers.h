#pragma once
#include "plc/PLCDataBlock.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <memory>

// Twenty user timers of the soft PLC in DB50: timer n (1 to 20) is the S5TIME word DBW(2(n - 1)),
// its count (capped at 999) in BCD with its time-base bits (0 10 ms, 4096 100 ms, 8192 1 s,
// 12288 10 s). Values, bases and labels are edited on the module setup form and kept in
// HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\PLC\UserTimers". GUI thread only.
class CPLCUserTimers {
public:
    // Reads DB50, loads the registry group into the image and writes it, whether or not
    // Activated is set.
    CPLCUserTimers();
    ~CPLCUserTimers();
    CPLCUserTimers(const CPLCUserTimers&) = delete;
    CPLCUserTimers& operator=(const CPLCUserTimers&) = delete;

    bool ReadDB50();
    bool WriteDB50();
    // The start-up transfers again (a start beside a link that was down owes them): the block
    // read once and the twenty timers written. True when taken.
    bool SendStartUp() { return SendTimers(); }
    // Timer n from 1 to 20; another n answers 0 and sets nothing.
    int GetTimerSet(int timer) const;
    bool SaveSettings();

    static constexpr int Timers = 20;
    static constexpr int TimerAddress(int timer) { return 2 * (timer - 1); }
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\PLC\\UserTimers";

    // What the module setup page holds, indexed by timer 1 to 20 (entry 0 is not used).
    struct TPage {
        bool Activated = false;
        int SetLimitPasswordLevel = 9;
        std::array<int, Timers + 1> TimerSet{};
        std::array<uint16_t, Timers + 1> TimeBase{};
        std::array<AnsiString, Timers + 1> TimerLabel;
    };
    // Takes the whole page, the module setup's "Change" (it stands for the block's switch-on and
    // one store per timer, which would write the block 21 times): switching the block on first
    // reloads the stored group; then, while Activated, the twenty timers go out in one write, so a
    // soft PLC that is away costs one box, not one per timer. The group is saved whatever the write
    // did. False when the write failed.
    bool ApplyPage(const TPage& page);

    bool Activated = false;
    // Indexed by timer 1 to 20; entry 0 is not used.
    std::array<int, Timers + 1> TimerSet{};
    int SetLimitPasswordLevel = 9;
    std::array<uint16_t, Timers + 1> TimeBase{};
    std::array<AnsiString, Timers + 1> TimerLabel;

private:
    bool LoadSettings();
    // The 62 values of the group, in their order.
    void WriteValues(registry::TRegistry& reg) const;
    // Puts the twenty timers into the image, when it holds them; nothing is sent.
    void FillImage();
    // One write of the twenty timers, reading the block first when it never was.
    bool SendTimers();

    std::unique_ptr<CPLCDataBlock> DB50;
    bool imageRead_ = false;  // DB50 has been read at least once
};

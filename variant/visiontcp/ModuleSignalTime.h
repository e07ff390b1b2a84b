#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>

// The set-up of the 24 module signal timers: per timer a label and two signal terms, the start
// (input 1) and the end (input 2), each one bit of the soft PLC by area ("I", "Q", "M"), byte and
// bit, with the edge that marks it ("P" rising, "N" falling). Kept under HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\ModuleSignalTimeMeasurement" and edited in its window; nothing
// samples the signals or measures a time from them.
//
// The numbers are the positions of the window's choice lists, whose first item is empty: edge 0
// none, 1 "P", 2 "N"; area 0 none, 1 "I", 2 "Q", 3 "M"; bit 0 none, 1 to 8 for bit 0 to 7. Each
// term also keeps a data value that only the registry changes. Inputs count 1 and 2, timers 1 to
// 24; an index outside them is ignored (a getter answers 0 or an empty text). GUI thread only.
class CModuleSignalTimeMeasurement {
public:
    static constexpr int kTimers = 24;
    static constexpr const char* RegistryKey =
        "\\Software\\Velmarke\\Kavron\\ModuleSignalTimeMeasurement";

    CModuleSignalTimeMeasurement() = default;
    ~CModuleSignalTimeMeasurement();
    CModuleSignalTimeMeasurement(const CModuleSignalTimeMeasurement&) = delete;
    CModuleSignalTimeMeasurement& operator=(const CModuleSignalTimeMeasurement&) = delete;

    // Each walks the 264 values (per input, per timer: edge, area, byte, bit, data value, label).
    // The load writes a missing value with its default (0, a label its own value name) and leaves
    // the field as it is. A registry failure shows "Application's registry not properly set up !"
    // and answers false; the values handled before it stay.
    bool LoadRegistry();
    bool SaveRegistry();

    // Store and save a changed value only.
    void SetPNInputSelection(std::uint16_t input, std::uint16_t timer, std::uint16_t value);
    void SetIMQInputSelection(std::uint16_t input, std::uint16_t timer, std::uint16_t value);
    void SetIMQInputBytes(std::uint16_t input, std::uint16_t timer, std::uint16_t value);
    void SetIMQInputBits(std::uint16_t input, std::uint16_t timer, std::uint16_t value);
    void SetModuleTimeSignalDescription(std::uint16_t timer, const AnsiString& label);

    std::uint16_t GetPNInputSelection(std::uint16_t input, std::uint16_t timer) const;
    std::uint16_t GetIMQInputSelection(std::uint16_t input, std::uint16_t timer) const;
    std::uint16_t GetIMQInputBytes(std::uint16_t input, std::uint16_t timer) const;
    std::uint16_t GetIMQInputBits(std::uint16_t input, std::uint16_t timer) const;
    AnsiString GetModuleTimeSignalDescription(std::uint16_t timer) const;

private:
    using Table = std::array<std::array<std::uint16_t, kTimers + 1>, 3>;
    bool Walk(bool save);
    void Set(Table& table, std::uint16_t input, std::uint16_t timer, std::uint16_t value);
    static std::uint16_t Get(const Table& table, std::uint16_t input, std::uint16_t timer);

    std::array<AnsiString, kTimers + 1> labels_;
    Table edge_{}, area_{}, byte_{}, bit_{};
    std::array<std::array<std::int32_t, kTimers + 1>, 3> data_{};
};

#pragma once
#include "model/CountedBin.h"
#include "platform/rtl/Types.h"

#include <cstdint>

// One high-yield can: an extra container that collects the units of one assigned test bin.
// Kept in HKEY_LOCAL_MACHINE RegistryKey + "\Can H<n>"; every change is saved at once. A can has
// no retest count.
class CHighYieldBin : public CCountedBin<CHighYieldBin> {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\HighYieldBin";

    // Caption "High Yield Bin <n>"; then loads the can. A missing or empty stored name is
    // written with the default name, which becomes the name.
    explicit CHighYieldBin(int number);

    // "HighYieldBin1" to "HighYieldBin40"; "" for any other number.
    static AnsiString GetDefaultName(int n);

    // A different test bin is stored and the can saved without name.
    void SetAssignedTestBinNumber(int bin);
    // A different name is stored and the can saved with name: it reaches the registry at once.
    void SetBinName(const AnsiString& name) { Rename(name, true); }
    // Counts, assignment, kind, groupings and bag number back to 0 or "", then a save with
    // name. Name, caption and the frozen flag stay.
    bool Clear();

    std::int32_t AssignedTestBinNumber = 0;
    std::int8_t BinType = 0;

private:
    friend class CCountedBin<CHighYieldBin>;
    CRegistryRecord Record(bool forLoad);
};

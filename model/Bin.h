#pragma once
#include "model/CountedBin.h"
#include "platform/rtl/Types.h"

#include <cstdint>

// One sort bin of the sorter: a physical bin into which the soft PLC drops tested units. Kept in
// HKEY_LOCAL_MACHINE RegistryKey + "\Bin<n>"; every change is saved at once. Other parts read the
// public fields directly and change them only through the setters.
class CBin : public CCountedBin<CBin> {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\BinSorter";

    // Caption "Sort Bin <n>"; then loads the bin.
    explicit CBin(int number);

    // Ignored while frozen; else adds to RetestAccumulatedCounter and saves without name.
    void AddRetestCount(int units) { AddRetest(RetestAccumulatedCounter, units); }
    // Stores both and saves with name.
    bool SetKind(std::uint8_t kind, const AnsiString& name);
    // A different name is stored and the bin saved without name: the registry's BinName keeps
    // the text of the last save with name.
    void SetBinName(const AnsiString& name) { Rename(name, false); }
    void SetUseForHYBAssignment(bool use);

    // Kind, name, counts, retest count, high-yield mark, groupings and bag number back to their
    // defaults, then a save with name. The caption and the frozen flag stay.
    bool Clear();

    std::uint8_t BinType = 0;
    std::int32_t RetestAccumulatedCounter = 0;
    bool IsUseForHYBAssignment = false;

private:
    friend class CCountedBin<CBin>;
    CRegistryRecord Record(bool forLoad);
};

#pragma once
#include "model/CountedBin.h"
#include "platform/rtl/Types.h"

#include <cstdint>

// One sort bin of the sorter: a physical bin into which the soft PLC drops tested units. Kept in
// HKEY_LOCAL_MACHINE RegistryKey + "\Bin<n>"; every change is saved at once. Its kind and names
// come from the QM host's bin table (the host's Wendix and SAP Human names beside the bin name).
// The variant keeps no groupings, bag number, caption or high-yield mark in the registry; the
// shared bin-slip code still finds them in memory, empty.
class CBin : public CCountedBin<CBin> {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\BinSorter";

    // No kind, names or counts; loads the bin, then puts its current counter back into DB12.
    explicit CBin(int number);

    // Ignored while frozen; else adds to RetestAccumulatedCounter and saves without names.
    void AddRetestCount(int units) { AddRetest(RetestAccumulatedCounter, units); }
    // Stores both and saves with names.
    bool SetKind(std::uint8_t kind, const AnsiString& name);
    // Stores the kind and the three names and saves with names (the host's bin table).
    bool SetBinDefinition(std::uint8_t kind, const AnsiString& binName,
                          const AnsiString& wendixBinName, const AnsiString& sapHumanBinName);
    // A different name is stored and the bin saved without names.
    void SetBinName(const AnsiString& name) { Rename(name, false); }

    // Kind, the three names, counts and retest count back to 0 or "", then a save with names.
    // The frozen flag stays.
    bool Clear();

    // CounterCurrent into bin n's word of DB12 (bins 1 to 128; others have none and count as
    // written). False, after its box, when the write fails.
    bool WriteCounterToPLC(unsigned number);

    std::uint8_t BinType = 0;
    AnsiString WendixBinName;
    AnsiString SAPHumanBinName;
    std::int32_t RetestAccumulatedCounter = 0;
    // Not part of the variant's bins; kept false for the shared code that asks.
    bool IsUseForHYBAssignment = false;

private:
    friend class CCountedBin<CBin>;
    CRegistryRecord Record(bool forLoad);
};

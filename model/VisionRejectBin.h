#pragma once
#include "model/CountedBin.h"
#include "platform/rtl/Types.h"

#include <cstdint>

// One vision reject bin: a container of units rejected by vision inspection, bins 1 to 20 in
// row A and 21 to 40 in row B. Kept in HKEY_LOCAL_MACHINE RegistryKey + "\Bin R<n>"; every
// change is saved at once.
class CVisionRejectBin : public CCountedBin<CVisionRejectBin> {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\VisionRejectBin";

    // Kind reject, name and caption the default name; then loads the bin. A missing or empty
    // stored name is written with the default name, which becomes the name.
    explicit CVisionRejectBin(int number);

    // "Vision Reject Bin A1" to "...A20" for 1 to 20, "Vision Reject Bin B1" to "...B20" for 21
    // to 40, "" for any other number.
    static AnsiString GetDefaultName(int n);

    void AddRetestCount(int units) { AddRetest(RetestAccumulatedCounter, units); }
    // A different name is stored and the bin saved with name: it reaches the registry at once.
    void SetBinName(const AnsiString& name) { Rename(name, true); }
    // Kind reject, counts, retest count, groupings and bag number back to their defaults, then a
    // save with name. Name, caption and the frozen flag stay.
    bool Clear();

    std::int32_t RetestAccumulatedCounter = 0;
    std::int8_t BinType;

private:
    friend class CCountedBin<CVisionRejectBin>;
    // A load takes the name first, a save writes the kind first.
    CRegistryRecord Record(bool forLoad);
};

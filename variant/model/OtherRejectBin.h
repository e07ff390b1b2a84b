#pragma once
#include "model/CountedBin.h"
#include "platform/rtl/Types.h"

#include <cstdint>

// One other-reject bin: a counted place for units that leave the machine outside the sort bins
// (vision rejects per class, clear and retest bins, open/short, QA, variances). Bins 1 to 200 are
// side A, bin 200 + k is the side-B twin of bin k. Kept in HKEY_LOCAL_MACHINE
// RegistryKey + "\Bin R<n>"; every change is saved at once. The variant keeps no groupings, bag
// number or caption in the registry; the shared code finds them in memory, empty.
class COtherRejectBin : public CCountedBin<COtherRejectBin> {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\OtherRejectBin";

    // Kind reject; loads the bin (a missing or empty stored name is written with the default
    // name, which becomes the name), then puts its current counter back into DB12.
    explicit COtherRejectBin(int number);

    // The default name of bin n ("BottomVision A All Reject", "QA Bin B", ...); "" for a place
    // the machine does not name and for n outside 1 to 400.
    static AnsiString GetDefaultBinName(unsigned number);

    void AddRetestCount(int units) { AddRetest(RetestAccumulatedCounter, units); }
    // A different value is stored and the bin saved without name.
    void SetQMBinNumber(int number);
    void SetQMBinNumberDescription(const AnsiString& text);
    void SetBinName(const AnsiString& name) { Rename(name, false); }

    // Kind reject, counts and retest count back to 0, then a save with name. The name, the QM
    // host's number and description and the frozen flag stay.
    bool Clear();

    // CounterCurrent into bin n's word of DB12; bins without one count as written. False, after
    // its box, when the write fails.
    bool WriteCounterToPLC(unsigned number);

    std::int32_t QMBinNumber = 0;
    std::int32_t RetestAccumulatedCounter = 0;
    std::uint8_t BinType;
    AnsiString QMBinNumberDescription;

private:
    friend class CCountedBin<COtherRejectBin>;
    CRegistryRecord Record(bool forLoad);
};

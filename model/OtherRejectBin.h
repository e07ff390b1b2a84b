#pragma once
#include "model/CountedBin.h"
#include "platform/rtl/Types.h"

#include <cstdint>

// One other-reject bin: a counted place for units that leave the machine outside the sort bins
// (vision rejects per camera, clear and retest bins, open/short, QA, purge...). Bins 1 to 200 are
// side A, bin 200 + k is the side-B twin of bin k. Kept in HKEY_LOCAL_MACHINE
// RegistryKey + "\Bin R<n>"; every change is saved at once.
class COtherRejectBin : public CCountedBin<COtherRejectBin> {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\OtherRejectBin";

    // Kind reject, caption the default caption of the number; then loads the bin. A missing or
    // empty stored name is written with the default caption, which becomes the name.
    explicit COtherRejectBin(int number);

    // The default caption of bin n ("BottomVision A All Reject", "QA Bin B", ...); "" for a
    // place the machine does not name and for n outside 1 to 400.
    static AnsiString GetDefaultCaption(int n);

    void AddRetestCount(int units) { AddRetest(RetestAccumulatedCounter, units); }
    // A different value is stored and the bin saved without name.
    void SetQMBinNumber(int number);
    void SetQMBinNumberDescription(const AnsiString& text);
    void SetBinName(const AnsiString& name) { Rename(name, false); }

    // Kind reject, counts, retest count, groupings and bag number back to their defaults, then a
    // save with name. The name, the QM host's number and description, the caption and the
    // frozen flag stay.
    bool Clear();

    std::int32_t QMBinNumber = 0;
    std::int32_t RetestAccumulatedCounter = 0;
    std::uint8_t BinType;
    AnsiString QMBinNumberDescription;

private:
    friend class CCountedBin<COtherRejectBin>;
    CRegistryRecord Record(bool forLoad);
};

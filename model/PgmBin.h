#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>

// One program bin: a result number of the tester's test program (1 to 10000), with the kind and
// name the tester gives it and the sort bin (location bin) the flexible bin assignment maps it
// to. Held in memory only; the sorter owns all 10000.
class CPgmBin {
public:
    explicit CPgmBin(int number);

    // Stores both; always true.
    bool SetKind(std::uint8_t kind, const AnsiString& name);
    // Kind 0, empty name, no location bin; always true.
    bool Clear();

    const int Number;
    // The sort bin the flexible bin assignment gave this program bin; 0 when none. The flexible
    // bin assignment and the tester form write it directly.
    int AssignedLocationBin = 0;
    std::uint8_t BinType = 0;
    AnsiString BinName;
};

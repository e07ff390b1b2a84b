#pragma once
#include <array>

// Which of a turret record's three bin numbers (first, second, third) is the unit's bin, by the
// QM combine datalog's TestDatalogType: 0 the first; 1 the second; 2 or 3 the second, else the
// first; 4 the third, else the second, else the first; 5 the third, else the second; any other
// type 0. The QM combine datalog and the SECS/GEM unit results report the same bin.
template <class Bin>
Bin UnitBinByTestDatalogType(int testDatalogType, const std::array<Bin, 3>& b)
{
    switch (testDatalogType) {
        case 0:
            return b[0];
        case 1:
            return b[1];
        case 2:
        case 3:
            return b[1] ? b[1] : b[0];
        case 4:
            return b[2] ? b[2] : b[1] ? b[1] : b[0];
        case 5:
            return b[2] ? b[2] : b[1];
        default:
            return 0;
    }
}

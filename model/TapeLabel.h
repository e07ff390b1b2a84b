#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>

// The tape reel label's longest barcode line as the new-lot dialog reads it, by character
// position: 1-10 product number, 11-21 lot number, 22-33 grouping, 34-38 quantity. Only lines of
// MinLength characters or more carry a label; shorter ones read as empty parts.
namespace tapelabel {

constexpr size_t MinLength = 40;

struct TTapeLabel {
    AnsiString ProductNo, LotNo, Grouping;  // the grouping trimmed
    std::uint32_t Quantity = 0;             // 0 when not a number
};

TTapeLabel Read(const AnsiString& line);

// The lot traveller's grouping: the text after "G.", empty without that prefix.
AnsiString TravellerGrouping(const AnsiString& scanned);

// The smallest whole number not below base + base x percent / 100, in integers (5000 at 10 % is
// 5500, never the 5501 of floating point).
std::uint64_t FactorLimit(std::uint64_t base, std::uint16_t percent);

}  // namespace tapelabel

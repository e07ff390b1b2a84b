/*
 * Cuts fixed-column tape label lines into fields, and computes a quantity raised by a percentage.
 */
#include "model/TapeLabel.h"

#include "platform/rtl/Strings.h"

namespace tapelabel {

namespace {

// `first` counts from 1. A line ending inside the field gives the shorter rest, one ending before
// it an empty text.
AnsiString Part(const AnsiString& line, size_t first, size_t length)
{
    return first - 1 < line.size() ? line.substr(first - 1, length) : AnsiString();
}

}  // namespace

TTapeLabel Read(const AnsiString& line)
{
    TTapeLabel label;
    label.ProductNo = Part(line, 1, 10);
    label.LotNo = Part(line, 11, 11);
    label.Grouping = Trim(Part(line, 22, 12));
    // Blank or non-numeric text becomes 0.
    label.Quantity = std::uint32_t(StrToIntDef(Trim(Part(line, 34, 5)), 0));
    return label;
}

AnsiString TravellerGrouping(const AnsiString& scanned)
{
    return scanned.rfind("G.", 0) == 0 ? scanned.substr(2) : AnsiString();
}

std::uint64_t FactorLimit(std::uint64_t base, std::uint16_t percent)
{
    // Adding 99 rounds the extra up: 1001 with 5 percent gives 1001 + 51 = 1052.
    return base + (base * percent + 99) / 100;
}

}  // namespace tapelabel

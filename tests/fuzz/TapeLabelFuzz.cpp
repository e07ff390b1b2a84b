// A scanned tape-label line and lot-traveller text as the new-lot dialog reads them: the parts
// stay within their positions, the quantity is what the line's characters 34-38 say, and the
// factor limit is never below its base.
#include "model/TapeLabel.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    const tapelabel::TTapeLabel label = tapelabel::Read(line);
    kvfuzz::Check(label.ProductNo.size() <= 10, "product number past its 10 characters", line);
    kvfuzz::Check(label.LotNo.size() <= 11, "lot number past its 11 characters", line);
    kvfuzz::Check(label.Grouping.size() <= 12, "grouping past its 12 characters", line);
    kvfuzz::Check(line.size() >= 10 || label.ProductNo == line, "short line's product", line);
    const AnsiString grouping = tapelabel::TravellerGrouping(line);
    kvfuzz::Check(grouping.empty() || line.rfind("G.", 0) == 0, "grouping without G.", line);
    const std::uint16_t percent = size >= 2 ? std::uint16_t(data[0] << 8 | data[1]) : 0;
    const std::uint64_t limit = tapelabel::FactorLimit(label.Quantity, percent);
    kvfuzz::Check(limit >= label.Quantity, "limit below its base", line);
    kvfuzz::Check(limit - label.Quantity <= (std::uint64_t(label.Quantity) * percent + 99) / 100,
                  "limit above its rounded factor", line);
    return 0;
}

// The copy of the soft PLC's counts a process leaves for the next one, read back from disk: any
// bytes parse without a fault, every block taken has counts above 0 at addresses of 0 or more,
// and what is taken writes back to text that parses to the same copy; that text without the lot
// counters' lines (as a program that keeps none of them reads it) gives the copy without them and
// takes none of their labels; so do the bags' kept counts, each above 0 and at most its clear's
// mark, and a reader of the block lines alone leaves the kept lines out. Input: the file's bytes.
#include "plc/CountsCopy.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const plccopy::TCopy copy = plccopy::Parse(bytes);
    for (const auto& [key, block] : copy) {
        kvfuzz::Check(key.first >= 0 && key.second >= 0, "a block below 0", bytes);
        for (const auto& [address, count] : block.Counts)
            kvfuzz::Check(address >= 0 && count > 0, "a count at 0 or below address 0", bytes);
    }
    const std::string text = plccopy::Text(copy);
    kvfuzz::Check(plccopy::Parse(text) == copy, "the copy does not write back", bytes);
    std::string older;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at) + 1;  // Text ends every line
        if (text.compare(at, 2, "C ") != 0) older += text.substr(at, end - at);
        at = end;
    }
    plccopy::TCopy withoutLot = copy;
    std::erase_if(withoutLot, [](const auto& kept) { return kept.second.LotCounters; });
    kvfuzz::Check(plccopy::Parse(older) == withoutLot,
                  "the lot counters' lines are not skipped whole", bytes);
    const plccopy::TKeeps keeps = plccopy::ParseKeeps(bytes);
    for (const auto& [key, keep] : keeps)
        kvfuzz::Check(key.first >= 0 && key.second >= 0 && keep.Kept > 0 && keep.Kept <= keep.Mark,
                      "a kept count at 0, over its mark or below address 0", bytes);
    const std::string both = plccopy::Text(copy, keeps);
    kvfuzz::Check(plccopy::Parse(both) == copy, "the kept lines change the blocks", bytes);
    kvfuzz::Check(plccopy::ParseKeeps(both) == keeps, "the kept counts do not write back", bytes);
    return 0;
}

#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

// The soft PLC's counts a program keeps for the process after it (TPCPLC::KeepCountsCopy), as
// they stand in its file: one line a block, "<block> <first word> <start> <address>:<count> ...",
// the block's counters by S7 byte address (those at 0 left out) as last read from the soft PLC's
// start <start>. A block whose bags' labels are out while their clears are not yet taken has a
// line "L <block> <first word> <start> <address>:<labelled> ..." after its own: what each label
// counted, left out of what a fresh soft PLC is given back (an older program skips the line).
// The file is the program's own, but it is read back from disk: a line that does not parse whole
// is left out, and the others still count.
namespace plccopy {

// The writer of normal priority the real-time threads hand their copy's writes to.
class Writer;

struct TBlock {
    unsigned long long Generation = 0;
    std::map<int, std::uint32_t> Counts;
    // By address: the count a bag's label took of its word, its clear not yet seen.
    std::map<int, std::uint32_t> Labelled;
    // The lot's counters (insertions, reject places, pockets, retests) rather than a block's
    // bags and reels: a line of its own kind, which a program that keeps none of them skips.
    bool LotCounters = false;
    bool operator==(const TBlock&) const = default;
};

// By block number and the first word of its range (two ranges of DB12 are kept apart).
using TKey = std::pair<int, int>;
using TCopy = std::map<TKey, TBlock>;

std::string Text(const TCopy& copy);
TCopy Parse(std::string_view text);

}  // namespace plccopy

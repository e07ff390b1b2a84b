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
// A bag's clear that keeps the units that came into the bag after its label has a line of its own
// until a read gives them back, "kept <block> <address> <mark> <kept>": the count the word held as
// the clear went in, and what goes back once the word is seen below it. The file is the program's
// own, but it is read back from disk: a line that does not parse whole is left out, and the others
// still count (a reader of block lines alone leaves the kept lines out).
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

// A bag's clear not yet seen done, by block and the counter's S7 byte address: 0 < Kept <= Mark.
// The mark is a count, not the clear's number: a number names a clear of one process only.
struct TKeep {
    std::uint32_t Mark = 0;
    std::uint32_t Kept = 0;
    bool operator==(const TKeep&) const = default;
};
using TKeeps = std::map<std::pair<int, int>, TKeep>;

std::string Text(const TCopy& copy, const TKeeps& keeps = {});
TCopy Parse(std::string_view text);
TKeeps ParseKeeps(std::string_view text);

}  // namespace plccopy

#pragma once
#include <algorithm>
#include <cstdint>

// The one rule every counter the link carries over a soft PLC restart follows (the bags' and
// reels' words, the count engine's lot counters): what is seen of it, what a clear forgets and
// what a restarted soft PLC is given back.
namespace plccarry {

// A clear of the counter: what was seen of it is no count to give back. A clear posted to the
// mailbox is done by the soft PLC later, so the count it empties is marked: until a read shows
// the counter below it, what is read is still the cleared count. A clear already done (a take
// that read and emptied the counter in one call, or a counter the clear leaves as it is) needs
// no mark.
inline void Forget(std::uint32_t& seen, std::uint32_t& clearing, bool posted)
{
    clearing = posted ? seen : 0;
    seen = 0;
}

// A read of the counter, `value` as read: seen, unless a posted clear is not done yet.
inline void Note(std::uint32_t value, std::uint32_t& seen, std::uint32_t& clearing)
{
    if (clearing) {
        if (value >= clearing) return;
        clearing = 0;
    }
    seen = value;
}

// A bag's clear posted while the counter held `count`, of which the bag's label counted
// `labelled`: the rest came in after the label and is the next bag's, so it is kept to go back to
// the counter once a read shows the clear done (until then the clear is marked at `count`).
inline void Keep(std::uint32_t count, std::uint32_t labelled, std::uint32_t& clearing,
                 std::uint32_t& kept)
{
    if (count <= labelled) return;
    clearing = std::max(clearing, count);
    kept = count - labelled;
}

// A read, as Note, of a counter that may have a bag's count kept: once the clear is seen done,
// what is kept is returned (the caller puts it back into the soft PLC's counter) and counts as
// seen with the value read.
inline std::uint32_t NoteKept(std::uint32_t value, std::uint32_t& seen, std::uint32_t& clearing,
                              std::uint32_t& kept)
{
    Note(value, seen, clearing);
    if (clearing || !kept) return 0;
    const std::uint32_t back = kept;
    kept = 0;
    seen = value + back;
    return back;
}

// What a restarted soft PLC that holds `holds` of the counter is given back: what was seen of
// it where it holds less (a soft PLC restarted with its blocks kept holds it already).
inline std::uint32_t Owed(std::uint32_t holds, std::uint32_t seen)
{
    return holds < seen ? seen : 0u;
}

}  // namespace plccarry

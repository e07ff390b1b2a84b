#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>

// The one rule every counter the link carries over a soft PLC restart follows (the bags' and
// reels' words, the count engine's lot counters, DB3's yield counts and DB59's statistics
// counters): what is seen of it, what a clear forgets and what a restarted soft PLC is given back.
namespace plccarry {

// A clear of the counter: what was seen of it is no count to give back. A clear posted to the
// soft PLC is done by it later, so the counter is marked with the clear's number (`clear`, from
// the TClears that counts the posted clears): until a read begun after the soft PLC was seen
// taking it, what is read is still the cleared count. A clear already done (a take that read and
// emptied the counter in one call, or a counter the clear leaves as it is) is given 0 and leaves
// the mark of a posted clear not yet taken, which still empties the counter when it is.
inline void Forget(std::uint32_t& seen, std::uint64_t& clearing, std::uint64_t clear)
{
    if (clear) clearing = clear;
    seen = 0;
}

// A read of the counter, `value` as read: seen, unless a posted clear is not done yet. `clean`:
// the read began once every clear begun before it was done (TClears::TRead::Clean), and no
// clear marked the counter while it ran. A value cannot tell it: a counter may count past the
// cleared count before it is read again, and one read as 0 last is marked by nothing.
inline void Note(std::uint32_t value, std::uint32_t& seen, std::uint64_t& clearing, bool clean)
{
    if (clearing) {
        if (!clean) return;
        clearing = 0;
    }
    seen = value;
}

// A bag's clear posted while the counter held `count`, of which the bag's label counted
// `labelled`: the rest came in after the label and is the next bag's, so it is kept to go back to
// the counter once a read shows the clear done (the clear's own mark, or `clear` where the
// counter has none).
inline void Keep(std::uint32_t count, std::uint32_t labelled, std::uint64_t clear,
                 std::uint64_t& clearing, std::uint32_t& kept)
{
    if (count <= labelled) return;
    if (!clearing) clearing = clear;
    kept = count - labelled;
}

// A read, as Note, of a counter that may have a bag's count kept: once the clear is seen done,
// what is kept is returned (the caller puts it back into the soft PLC's counter) and counts as
// seen with the value read.
inline std::uint32_t NoteKept(std::uint32_t value, std::uint32_t& seen, std::uint64_t& clearing,
                              std::uint32_t& kept, bool clean)
{
    Note(value, seen, clearing, clean);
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

// The clears of counters read together, where a clear is known done otherwise than by the
// counter's value: the soft PLC seen taking the mailbox command (its mailbox found empty after the
// post), or the program's own write of the zeros returned. A clear forgets what was seen at once,
// as Forget does; a read is the running lot's only when every clear begun before it was done
// before it began and none began while it ran. Otherwise it may hold the ended lot's counts, and
// noting them would give them back to the next lot after a restart or a power cut.
class TClears {
public:
    struct TRead {
        std::uint64_t Begun = 0;
        bool Clean = true;
    };

    // A clear begins; its answer is given to Done once the clear is known done.
    std::uint64_t Begin() { return ++begun_; }
    void Done(std::uint64_t upTo)
    {
        std::uint64_t done = done_.load();
        while (done < upTo && !done_.compare_exchange_weak(done, upTo)) {
        }
    }
    bool Pending() const { return done_.load() < begun_.load(); }
    // The clears begun so far, for a Done once their taking is seen.
    std::uint64_t Begun() const { return begun_.load(); }
    // Taken as a read begins, and given back as it ends.
    TRead ReadBegins() const
    {
        const std::uint64_t begun = begun_.load();
        return {begun, done_.load() >= begun};
    }
    bool OfTheRunningLot(const TRead& read) const
    {
        return read.Clean && begun_.load() == read.Begun;
    }

private:
    std::atomic<std::uint64_t> begun_{0};
    std::atomic<std::uint64_t> done_{0};
};

}  // namespace plccarry

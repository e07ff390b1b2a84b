#pragma once
#include "platform/net/ReceiveFaults.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <vector>

// The framing of the TCP client links: the bytes of each read, in order, cut into STX text ETX
// frames. A frame ends at its ETX, so a read that ends inside a frame holds only that frame's
// beginning back and every frame before it comes out of that read. Bytes outside a frame (which a
// sound peer never sends) are skipped to the next STX; a frame that begins before the held one
// ended means that one never will, and a frame held past the byte bound is given up: either way
// the splitter takes up at the next STX rather than wait for a read that happens to begin with
// one. The bytes it throws away are counted into the link's faults; what to report is the
// caller's, from the flags of each read. GUI thread, as the link that owns it.
namespace net {

constexpr char kSTX = '\x02';
constexpr char kETX = '\x03';

class CFrameSplitter {
public:
    // What one read gave.
    struct Read {
        std::vector<AnsiString> Frames;  // complete, STX and ETX included, in order
        // Bytes that begin no frame, the first since a frame last began (a read with nothing
        // before its zero byte counts as such bytes).
        bool NotSTX = false;
        // A held frame cut off by the next STX, or given up at the byte bound.
        bool Incomplete = false;
        // A frame began in this read (the held text, if any, is its beginning).
        bool Begun = false;
        // More frames than the link has slots for.
        bool TooMany = false;
    };

    // maxHeld: the most held of a frame whose ETX has not come; maxFrames: the slots of one read;
    // faults: counts the bytes dropped (outlives the splitter).
    CFrameSplitter(std::size_t maxHeld, std::size_t maxFrames, CReceiveFaults& faults)
        : maxHeld_(maxHeld), maxFrames_(maxFrames), faults_(faults)
    {
    }

    // The bytes of one read (up to its first zero byte).
    Read Split(const AnsiString& bytes);
    // The beginning of a frame whose ETX has not come.
    const AnsiString& Held() const { return held_; }
    // A new connection, or a frame's handler ended the round: nothing held, no run of skipped
    // bytes.
    void Reset();

private:
    const std::size_t maxHeld_;
    const std::size_t maxFrames_;
    CReceiveFaults& faults_;
    AnsiString held_;
    // Skipping to the next STX: after a give-up or bytes outside a frame already flagged.
    bool hunting_ = false;
};

}  // namespace net

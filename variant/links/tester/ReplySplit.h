#pragma once
#include "platform/net/FrameSplitter.h"
#include "platform/net/ScktComp.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Types.h"

#include <array>
#include <cstring>

// The read events of the variant's tester links and QM-host server: a read into a zeroed buffer,
// the message that took too many reads, and the split of a gathered message (its last character
// ETX) into STX ... ETX replies.
namespace replysplit {

enum class Split {
    kDone,     // every reply taken into the slots
    kKept,     // the text does not split (no STX first, an ETX before the STX): kept as it is
    kTooMany,  // more replies than slots: the slots hold the first ones, the text the rest
};

// A read event: unless the message has already taken more than maxReadEvents reads (then
// receive(nullptr, 0) ends it without reading), at most Size bytes into a zeroed buffer, handed
// to receive with the read's result.
template <int Size, class Receive>
void ReadEvent(net::TCustomWinSocket* socket, int readEventCount, int maxReadEvents,
               Receive&& receive)
{
    if (readEventCount > maxReadEvents) {
        receive(nullptr, 0);
        return;
    }
    char buffer[Size + 1];
    std::memset(buffer, 0, sizeof buffer);
    const int n = socket->ReceiveBuf(buffer, Size);
    receive(buffer, n);
}

// The read events of the frame the splitter holds after a read: none once nothing is held, one
// when the read began the frame held, one more when it went on with it.
inline void CountReadEvent(int& readEvents, const net::CFrameSplitter& splitter,
                           const net::CFrameSplitter::Read& read)
{
    if (splitter.Held().empty())
        readEvents = 0;
    else if (read.Begun)
        readEvents = 1;
    else
        ++readEvents;
}

inline AnsiString LoopLimitText(int maxReadEvents)
{
    return "Tester raw data incomplete after maximum recursive loop (" + IntToStr(maxReadEvents) +
           ") or no ETX!";
}

template <size_t N>
Split Replies(AnsiString& received, std::array<AnsiString, N>& replies)
{
    size_t taken = 0;
    for (;;) {
        const size_t stx = received.find('\x02');
        const size_t etx = received.find('\x03');
        if (stx == AnsiString::npos || etx == AnsiString::npos || stx != 0 || etx < stx)
            return Split::kKept;
        if (taken == N) return Split::kTooMany;
        replies[taken++] = received.substr(0, etx + 1);
        if (etx + 1 == received.size()) return Split::kDone;
        received = received.substr(etx + 1);
    }
}

// A message as a peer gathers it over its read events.
template <size_t N>
struct Message {
    AnsiString received;
    std::array<AnsiString, N> replies;
    int readEventCount = 0;
    bool skipped = false;  // the last read began outside a frame and was taken from its STX
    void Reset()
    {
        received.clear();
        for (auto& r : replies) r.clear();
        readEventCount = 0;
    }
};

enum class Step {
    kLimit,       // more read events than a message may take: reset
    kReadFailed,  // the read failed: kept
    kNoStx,       // the message's first read does not begin with STX: reset
    kPartial,     // not yet ending in ETX: kept
    kKept,        // does not split: kept
    kTooMany,     // more replies than slots: reset, the next read a message of its own
    kDone,        // the replies are in the slots; the caller takes them and resets
};

// One read event's bytes (count -1: the read failed; nullptr: the read limit) into the message.
// resync: a message's first read that does not begin with STX is taken from its first STX (with
// skipped set), so that a link that lost a frame boundary (a message given up halfway) finds the
// next one; without an STX in it the read is thrown away (kNoStx) either way.
template <size_t N>
Step Take(Message<N>& m, int maxReadEvents, const char* bytes, int count, bool resync = false)
{
    m.skipped = false;
    if (m.readEventCount > maxReadEvents) {
        m.Reset();
        return Step::kLimit;
    }
    ++m.readEventCount;
    if (count < 0) return Step::kReadFailed;
    // The bytes up to the first zero byte, as the zeroed buffer gives them.
    size_t n = bytes ? strnlen(bytes, size_t(count)) : 0;
    if (m.readEventCount == 1 && (n == 0 || bytes[0] != '\x02')) {
        const char* stx =
            resync && n ? static_cast<const char*>(std::memchr(bytes, '\x02', n)) : nullptr;
        if (!stx) {
            m.Reset();
            return Step::kNoStx;
        }
        m.skipped = true;
        n -= size_t(stx - bytes);
        bytes = stx;
    }
    m.received.append(bytes, n);
    if (m.received.empty() || m.received.back() != '\x03') return Step::kPartial;
    switch (Replies(m.received, m.replies)) {
        case Split::kKept:
            return Step::kKept;
        case Split::kTooMany:
            // The message ends on a frame's ETX, so the next read begins at the next frame. The
            // replies past the slots are not kept for it: a burst of frames would pile up ahead
            // of the ones that follow it and hold them until the read limit throws them away.
            m.Reset();
            return Step::kTooMany;
        case Split::kDone:
            break;
    }
    return Step::kDone;
}

}  // namespace replysplit

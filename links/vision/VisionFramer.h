#pragma once
#include "core/CommRS232.h"

#include <cstddef>
#include <functional>

// The receive buffer both vision links gather their messages in, up to a terminator, capped: a
// peer that never sends the terminator costs one overflow, after which the rest up to the next
// terminator is skipped and the framer takes up again behind it.
class CVisionFramer {
public:
    enum class Kind { None, Message, Overflow };
    struct Result {
        Kind kind = Kind::None;
        AnsiString text;  // the message without its terminator, or the overflow's report
    };

    explicit CVisionFramer(std::size_t cap) : FCap(cap) {}

    // One piece read up to the terminator (found: the terminator came).
    Result Take(const AnsiString& piece, bool found);
    const AnsiString& Buffer() const { return FBuffer; }
    // Hands over what is gathered and empties the buffer.
    AnsiString TakeBuffer();

    // Splits bytes at the terminator (asked before each piece: a handler may change it) into
    // pieces for take.
    static void Split(const AnsiString& bytes, const std::function<char()>& terminator,
                      const std::function<void(const AnsiString&, bool)>& take);
    // A link's data notice: OnDataAvailable, every piece queued read up to the terminator for
    // take, then the re-check of the port. Stops when the port closes.
    static void ReadAll(CommDeviceRS232::TCommRS232& port, const std::function<char()>& terminator,
                        const std::function<void(const AnsiString&, bool)>& take);

private:
    std::size_t FCap;
    AnsiString FBuffer;
    bool FDiscarding = false;
};

#pragma once
#include "core/CommRS232.h"

#include <cstddef>
#include <functional>

// The receive buffer both vision links gather their messages in, up to a terminator, capped: a
// peer that never sends the terminator costs one overflow, after which the rest up to the next
// terminator is skipped and the framer takes up again behind it.
//
// A link whose messages open with a start character passes it: a message then begins at the last
// start character before its terminator, and what came before it (a message cut off on the
// line) is handed back apart, so it can never lend its word to the reply behind it.
class CVisionFramer {
public:
    enum class Kind { None, Message, Overflow };
    struct Result {
        Kind kind = Kind::None;
        AnsiString text;    // the message without its terminator, or the overflow's report
        AnsiString cutOff;  // with a message: what came before its start character
    };

    explicit CVisionFramer(std::size_t cap) : FCap(cap) {}

    // One piece read up to the terminator (found: the terminator came); start: the character
    // a message opens with, '\0' for none.
    Result Take(const AnsiString& piece, bool found, char start = '\0');
    const AnsiString& Buffer() const { return FBuffer; }
    // Drops what is gathered (and an overflow's skipping); the text dropped.
    AnsiString Clear();
    // Hands over what is gathered and empties the buffer.
    AnsiString TakeBuffer();

    // Splits bytes at the terminator (asked before each piece: a handler may change it) into
    // pieces for take.
    // The word of the reply that answers a command frame: the command's word with "RP"
    // ("<NEW,L,0,0>" is answered by "NEWRP", "<LDBARCODE>" by "LDBARCODERP").
    static AnsiString ReplyWord(const AnsiString& frame)
    {
        const std::size_t end = frame.find_first_of(",>");
        return frame.substr(1, end == AnsiString::npos ? AnsiString::npos : end - 1) + "RP";
    }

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

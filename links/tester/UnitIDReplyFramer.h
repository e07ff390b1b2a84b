#pragma once
#include "platform/rtl/Types.h"

#include <cstddef>
#include <string_view>

// Gathers the unit-ID tester's replies, each ended by a NUL byte, from the pieces the port hands
// over: a reply may arrive in any number of pieces, and several may arrive in one read.
//
// A peer that never sends the NUL must not make the link hold ever more text: once the text of
// one reply passes MaxMessage bytes it is given up as invalid, and what follows it up to the next
// NUL is dropped with it, so that its tail is never taken for a reply of its own.
class CUnitIDReplyFramer {
public:
    static constexpr std::size_t MaxMessage = 4096;
    // How much of an overlong text its invalid report quotes.
    static constexpr std::size_t QuotedHead = 80;

    enum EnumKind { rkNone, rkMessage, rkOverlong };
    struct Result {
        EnumKind Kind = rkNone;
        // rkMessage: the reply trimmed of blanks and control characters at both ends;
        // rkOverlong: the first QuotedHead bytes of the overlong text, trimmed.
        AnsiString Text;
    };

    // piece: bytes read up to, and without, a NUL; ended: that NUL came (the piece ends a reply).
    Result Take(std::string_view piece, bool ended);

    // The text of the reply not yet complete.
    const AnsiString& Pending() const { return FText; }
    void Clear();

private:
    AnsiString FText;
    bool FDiscarding = false;  // the reply under way was given up as overlong
};

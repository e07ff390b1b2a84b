#pragma once
#include "platform/rtl/Types.h"

#include <optional>

// How the machine data setup window reads a number out of an edit's text: blanks around it
// allowed, an optional sign, decimal digits and nothing else. A text that is not one, or that
// does not fit 32 bits, is not a number: it is refused, never read as 0 or cut to 16 bits.
// Pure, so the fuzz target drives it with the mask edits' texts.
namespace mdfields {

std::optional<int> ReadNumber(const AnsiString& text);

enum class Verdict { Ok, NotANumber, BelowMin, AboveMax };

struct Checked {
    Verdict verdict = Verdict::NotANumber;
    int value = 0;  // the number when it is one
};

// The text as a number within lo .. hi.
Checked Check(const AnsiString& text, int lo, int hi);

// The number zero-padded to `width` digits, as the window shows its limits and tube bins.
AnsiString Pad(int value, int width);

}  // namespace mdfields

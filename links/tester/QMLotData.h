#pragma once
#include "platform/rtl/Types.h"

// The data of the QM host's "NP" (new lot) and "RR" (chip-type re-registration) lot functions:
// one delimiter, the lot number, a comma, the chip type, one delimiter and the side letter, as in
// ",LOT8,CHIPX,A". Error is 21 when the data is shorter than 4 characters, 22 when no comma
// follows the first character, 23 when that comma is the last character; else 0 and the parts.
// The chip type is what lies between the comma and the last two characters (empty when nothing
// does); `last` is those two characters.
struct TQMLotData {
    int error = 0;
    AnsiString lot, chip, side, last;
};

TQMLotData SplitQMLotData(const AnsiString& data);

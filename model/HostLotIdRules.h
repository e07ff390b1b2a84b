#pragma once
#include "platform/rtl/Types.h"

// The host file link's lot-ID rules, as the lot dialogs check a lot number against them, and the
// checks both builds' new-lot dialogs share.
struct THostLotIdRules {
    bool Activate = false;
    AnsiString Header;     // "Letters as Lot Header"
    AnsiString MaxLength;  // "Lot ID Maximum Length", a number as text
    bool AllowDot = false, AllowDash = false;
};

namespace lotid {

// The rules in their order, each refusal shown in an error box; false at the first refusal.
bool CheckAgainstHostRules(const THostLotIdRules& rules, const AnsiString& lot);

// A lot number as Enter leaves it in the lot-number edit: trimmed and upper-cased; a scanned
// traveller's "6P" or "X" number of 10 characters or more cleared; a "1TH" number of at least the
// maximum + 2 characters cut to the maximum from its third character on (maximum: the rules'
// number, 0 when it is none; a negative one cuts nothing).
AnsiString EnteredLotNo(const AnsiString& text, const THostLotIdRules& rules);

// The lot number in the lot-information table ("lotinfo.DB" of the "Orvo" database), searched
// as a bound value, never as filter text.
enum class LotTableAnswer { NotOpen, Found, Absent };
LotTableAnswer FindInLotTable(const AnsiString& lot);

}  // namespace lotid

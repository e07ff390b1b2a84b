#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>
#include <optional>

namespace db {
class TDataSet;
}

// One row of the user table "access.DB" as the login and the editors take it. The table comes
// from outside too (a copied-in Paradox file, an older installation), so every column is read
// defensively: a column that cannot be read is empty (texts) or 0 (the level), a level outside 0
// to 10 is held to that range (a stored 50 must not reach the blank levels 11 and 12 that the
// access-level setup uses to lock an item away from everybody), and the password is classified
// before anything compares it.
namespace userrow {

enum class TPasswordKind {
    Empty,     // nothing stored: no login is possible
    Hash,      // a salted hash this program made (or an older cost of it)
    Clear,     // a password left in the clear by an older table: accepted once, then replaced
    Unusable,  // looks like a hash but asks for more work than a login may cost: refused
};

struct TUserRow {
    AnsiString StaffID;
    AnsiString Name;
    std::int16_t AccessLevel = 0;
    AnsiString Password;  // as stored; never shown, never logged
    TPasswordKind Kind = TPasswordKind::Empty;
};

// The columns as texts, nullopt for a column that is missing, null or unreadable.
struct TUserRowText {
    std::optional<AnsiString> StaffID, Name, AccessLevel, Password;
};

// The highest level a user can have.
constexpr std::int16_t kTopLevel = 10;

TUserRow Decode(const TUserRowText& text);
// The current row of a dataset on the user table.
TUserRow Read(const db::TDataSet& table);
TPasswordKind Classify(const AnsiString& stored);

// Whether `typed` is the password of a row stored as `stored` of kind `kind`: a hash is
// verified, a clear value compared exactly; an empty or unusable store matches nothing.
bool Matches(TPasswordKind kind, const AnsiString& stored, const AnsiString& typed);

// A user table handed in as a Paradox file ("access.DB" in the alias folder) is taken once: its
// clear passwords are stored as their hashes and the file is removed after the import. Nothing
// but this program reads that file, and the table's rows live on in the program's store. Set at
// the program's start, before the table is first opened.
void TakeHandedInTableOnce();

}  // namespace userrow

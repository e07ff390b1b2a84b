#include "ui/setup/UserRow.h"

#include "core/PasswordHash.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/ParadoxImport.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace userrow {

namespace {

// The cost this program hashes with (libsodium's interactive Argon2id limits: 64 MiB, 2 passes).
// A stored hash asking for more memory or passes than these was not made here; verifying it would
// let a copied-in table stall the login or exhaust the memory of a running machine.
constexpr long long kMaxMemoryKiB = 64 * 1024;
constexpr long long kMaxPasses = 4;
constexpr long long kMaxLanes = 4;

// The value of "<key>=<digits>" in the hash's parameter part; -1 when missing or malformed.
long long Param(const AnsiString& params, const char* key)
{
    const AnsiString prefix = AnsiString(key) + "=";
    size_t at = 0;
    while (at < params.size()) {
        const size_t end = std::min(params.find(',', at), params.size());
        const AnsiString part = params.substr(at, end - at);
        if (part.compare(0, prefix.size(), prefix) == 0) {
            long long v = -1;
            const char* first = part.data() + prefix.size();
            const char* last = part.data() + part.size();
            const auto r = std::from_chars(first, last, v);
            if (r.ec != std::errc() || r.ptr != last || first == last) return -1;
            return v;
        }
        at = end + 1;
    }
    return -1;
}

bool CostWithinLimits(const AnsiString& hash)
{
    // "$argon2id$v=19$m=65536,t=2,p=1$salt$hash"
    size_t pos = 0;
    for (int field = 0; field < 2; ++field) {
        pos = hash.find('$', pos + 1);
        if (pos == AnsiString::npos) return false;
    }
    const size_t end = hash.find('$', pos + 1);
    if (end == AnsiString::npos) return false;
    const AnsiString params = hash.substr(pos + 1, end - pos - 1);
    const long long m = Param(params, "m"), t = Param(params, "t"), p = Param(params, "p");
    return m > 0 && m <= kMaxMemoryKiB && t > 0 && t <= kMaxPasses && p > 0 && p <= kMaxLanes;
}

std::int16_t LevelOf(const std::optional<AnsiString>& text)
{
    if (!text) return 0;
    AnsiString s = *text;
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    long long v = 0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    const auto r = std::from_chars(first, last, v);
    if (r.ec == std::errc::result_out_of_range) {
        // A number too large either way is still clearly below or above the range.
        return s.front() == '-' ? 0 : kTopLevel;
    }
    if (r.ec != std::errc() || r.ptr != last || first == last) return 0;
    return static_cast<std::int16_t>(std::clamp<long long>(v, 0, kTopLevel));
}

std::optional<AnsiString> Column(const db::TDataSet& table, const char* name)
{
    try {
        const db::TField* f = table.FindField(name);
        if (!f || f->IsNull()) return std::nullopt;
        return f->AsString();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

TPasswordKind Classify(const AnsiString& stored)
{
    if (stored.empty()) return TPasswordKind::Empty;
    if (CPasswordHash::IsHash(stored))
        return CostWithinLimits(stored) ? TPasswordKind::Hash : TPasswordKind::Unusable;
    // Text shaped as a hash this program cannot check: never compared as a clear password, or
    // a copied hash string would become the password itself.
    if (stored.compare(0, 7, "$argon2") == 0) return TPasswordKind::Unusable;
    return TPasswordKind::Clear;
}

TUserRow Decode(const TUserRowText& text)
{
    TUserRow row;
    row.StaffID = text.StaffID.value_or("");
    row.Name = text.Name.value_or("");
    row.AccessLevel = LevelOf(text.AccessLevel);
    row.Password = text.Password.value_or("");
    row.Kind = Classify(row.Password);
    return row;
}

TUserRow Read(const db::TDataSet& table)
{
    return Decode({Column(table, "Staff ID"), Column(table, "Name"), Column(table, "Access Level"),
                   Column(table, "Password")});
}

bool Matches(TPasswordKind kind, const AnsiString& stored, const AnsiString& typed)
{
    switch (kind) {
        case TPasswordKind::Hash:
            return CPasswordHash::Verify(stored, typed);
        case TPasswordKind::Clear:
            return stored == typed;
        case TPasswordKind::Empty:
        case TPasswordKind::Unusable:
            return false;
    }
    return false;
}

void TakeHandedInTableOnce()
{
    db::TakeParadoxFileOnce("access", "Password", [](const AnsiString& stored) {
        if (Classify(stored) != TPasswordKind::Clear) return stored;
        AnsiString hash;
        if (!CPasswordHash::Hash(stored, hash))
            throw db::EDatabaseError("a password cannot be hashed");
        return hash;
    });
}

}  // namespace userrow

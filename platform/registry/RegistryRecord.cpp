/*
 * Moves settings between program variables and registry values, one row at a time. A row pairs a
 * Rule (name, default, what a missing value does) with a Target, and std::visit on the target
 * picks the typed read or write. CRegistryRecord gathers rows holding the addresses of its
 * caller's fields; its Load and Save run the row loops inside WithKey. A failure travels as
 * ERegistryException from the row that hit it up to WithKey, which answers false; LoadRows and
 * SaveRows called directly let it through.
 */
#include "platform/registry/RegistryRecord.h"

#include <cmath>
#include <limits>
#include <utility>

namespace registry {

namespace {

// Joins several lambdas into one callable for std::visit; the using line puts their call operators
// into one overload set, without which a call would be ambiguous.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Clang 14 does not yet deduce an aggregate's arguments from its initialisers.
template <class... F>
Overload(F...) -> Overload<F...>;

// A stored double beyond the float's range becomes the infinity of its sign, as rounding would
// make it; converting it directly is undefined, and the value may come from an edited file.
float ToFloat(double d)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // NaN and the infinities skip this branch, since a float can hold them. 1e39 is finite but
    // above about 3.4e38, so it becomes infinity, and -1e39 negative infinity.
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) {
        return d > 0 ? kInf : -kInf;
    }
    return float(d);
}

template <class T>
constexpr bool kInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// Reads the value into the target; false (target untouched) when the check refuses it.
bool ReadInto(const TRegistry& reg, const Rule& rule, const Target& target)
{
    const AnsiString& name = rule.Name;
    // Only integer members held by pointer consult rule.Usable, so no other target can give false.
    return std::visit(
        [&](const auto& t) -> bool {
            using P = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<P, std::monostate>) {
                return true;
            } else if constexpr (std::is_same_v<P, Access<bool>>) {
                t.Set(reg.ReadBool(name));
                return true;
            } else if constexpr (std::is_same_v<P, Access<int>>) {
                t.Set(reg.ReadInteger(name));
                return true;
            } else if constexpr (std::is_same_v<P, Access<AnsiString>>) {
                t.Set(reg.ReadString(name));
                return true;
            } else {
                using T = std::remove_pointer_t<P>;
                if constexpr (std::is_same_v<T, AnsiString>) {
                    *t = reg.ReadString(name);
                } else if constexpr (std::is_same_v<T, bool>) {
                    *t = reg.ReadBool(name);
                } else if constexpr (std::is_same_v<T, float>) {
                    *t = ToFloat(reg.ReadFloat(name));
                } else if constexpr (std::is_same_v<T, double>) {
                    *t = reg.ReadFloat(name);
                } else {
                    static_assert(kInteger<T>);
                    // The cast comes before the check, which therefore judges the narrowed value:
                    // a stored 65537 bound for a uint16 is tested as 1, and 255 bound for an int8
                    // becomes -1 and is tested as 4294967295.
                    const T v = T(reg.ReadInteger(name));
                    if (rule.Usable && !rule.Usable(std::uint32_t(v))) return false;
                    *t = v;
                }
                return true;
            }
        },
        target);
}

void WriteFrom(TRegistry& reg, const AnsiString& name, const Target& target)
{
    std::visit(
        [&](const auto& t) {
            using P = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<P, std::monostate>) {
                // A row with neither a target nor a default ends the walk here; under WithKey that
                // shows as false.
                throw ERegistryException("No value to write for '" + name + "'");
            } else if constexpr (std::is_same_v<P, Access<bool>>) {
                reg.WriteBool(name, t.Get());
            } else if constexpr (std::is_same_v<P, Access<int>>) {
                reg.WriteInteger(name, t.Get());
            } else if constexpr (std::is_same_v<P, Access<AnsiString>>) {
                reg.WriteString(name, t.Get());
            } else {
                using T = std::remove_pointer_t<P>;
                if constexpr (std::is_same_v<T, AnsiString>) {
                    reg.WriteString(name, *t);
                } else if constexpr (std::is_same_v<T, bool>) {
                    reg.WriteBool(name, *t);
                } else if constexpr (std::is_floating_point_v<T>) {
                    reg.WriteFloat(name, double(*t));
                } else {
                    static_assert(kInteger<T>);
                    // A uint32 above the int range keeps its 32 bits: 4294967295 is written as -1,
                    // and the cast in ReadInto turns it back into 4294967295.
                    reg.WriteInteger(name, int(*t));
                }
            }
        },
        target);
}

// The target takes the row's default where the two have the same kind (text or number).
void Take(const Rule& rule, const Target& target)
{
    std::visit(
        [](const auto& t, const auto& v) {
            using P = std::decay_t<decltype(t)>;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_pointer_v<P> && !std::is_same_v<V, std::monostate>) {
                using T = std::remove_pointer_t<P>;
                // True when both are text or neither is, so T(v) compiles only for convertible
                // pairs: an int default of 1 sets a bool to true, while a number never reaches a
                // text member.
                if constexpr (std::is_same_v<T, AnsiString> == std::is_same_v<V, AnsiString>) {
                    *t = T(v);
                }
            } else if constexpr (!std::is_same_v<P, std::monostate> &&
                                 !std::is_same_v<V, std::monostate>) {
                using T = std::decay_t<decltype(t.Get())>;
                if constexpr (std::is_same_v<T, AnsiString> == std::is_same_v<V, AnsiString>) {
                    t.Set(T(v));
                }
            }
        },
        target, rule.Default);
}

bool StoredTextEmpty(const TRegistry& reg, const Rule& rule)
{
    // The policy is tested first, so rows with another policy, numbers among them, are never read
    // as text.
    return rule.IfMissing == Missing::TakeDefaultEmpty && reg.ReadString(rule.Name).empty();
}

}  // namespace

Loaded LoadValue(TRegistry& reg, const Rule& rule, const Target& target)
{
    const bool exists = reg.ValueExists(rule.Name);
    // Fails goes to the read even when the value is absent, so that the read call itself raises.
    if (rule.IfMissing == Missing::Fails || (exists && !StoredTextEmpty(reg, rule))) {
        return ReadInto(reg, rule, target) ? Loaded::Read : Loaded::Rejected;
    }
    if (rule.IfMissing == Missing::WriteMember) {
        WriteFrom(reg, rule.Name, target);
    } else {
        // Written before the target changes: if the write raises, the target still has its old
        // value.
        WriteDefault(reg, rule, target);
        if (rule.IfMissing != Missing::WriteDefault) Take(rule, target);
    }
    return Loaded::Written;
}

void SaveValue(TRegistry& reg, const Rule& rule, const Target& target)
{
    WriteFrom(reg, rule.Name, target);
}

void WriteDefault(TRegistry& reg, const Rule& rule, const Target& target)
{
    // The default's own type decides the registry type, whatever the member is. A double member
    // needs 5.0, not 5, or the stored REG_DWORD makes its next read raise.
    std::visit(Overload{
                   [&](std::monostate) { WriteFrom(reg, rule.Name, target); },
                   [&](int v) { reg.WriteInteger(rule.Name, v); },
                   [&](const AnsiString& v) { reg.WriteString(rule.Name, v); },
                   [&](double v) { reg.WriteFloat(rule.Name, v); },
               },
               rule.Default);
}

void WriteFirstValue(TRegistry& reg, const Rule& rule)
{
    if (std::holds_alternative<std::monostate>(rule.First)) return;
    // Works on a copy whose Default is the first value, so WriteDefault never falls back to the
    // empty target passed to it.
    Rule first = rule;
    first.Default = rule.First;
    WriteDefault(reg, first, Target{});
}

void LoadRows(TRegistry& reg, const Rows<>& rows, const OnRejected& rejected)
{
    for (const Row<>& row : rows) {
        const Target target = row.Resolve();
        if (LoadValue(reg, row, target) == Loaded::Rejected) {
            // Runs before the save, so the callback can still read the refused number from the
            // key. With 9 refused and 3 in the member, the key ends up holding 3.
            if (rejected) rejected(reg, row, target);
            SaveValue(reg, row, target);
        }
    }
}

void SaveRows(TRegistry& reg, const Rows<>& rows, bool withName)
{
    for (const Row<>& row : rows) {
        if (row.Saved == When::WithName && !withName) continue;
        SaveValue(reg, row, row.Resolve());
    }
}

bool WithKey(HKEY root, const AnsiString& key, const std::function<void(TRegistry&)>& body)
{
    // Only registry errors become false; another exception from body passes on to the caller.
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(root);
        if (!reg.OpenKey(key, true)) return false;
        body(reg);
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

}  // namespace registry

CRegistryRecord::CRegistryRecord(AnsiString key) : key_(std::move(key)) { values_.reserve(48); }

CRegistryRecord& CRegistryRecord::Add(registry::Row<> row)
{
    // Names are not compared: two rows of one name are both walked, and the later one written
    // stays in the key.
    values_.push_back(std::move(row));
    return *this;
}

CRegistryRecord& CRegistryRecord::Add(const registry::Rows<>& rows)
{
    values_.insert(values_.end(), rows.begin(), rows.end());
    return *this;
}

CRegistryRecord& CRegistryRecord::Integer(const AnsiString& name, std::int32_t& field, When when)
{
    // The row keeps the field's address, so the field must outlive this record and stay where it
    // is; copies of the record share it.
    return Add({name, &field, Missing::WriteMember, {}, when});
}

CRegistryRecord& CRegistryRecord::Integer(const AnsiString& name, std::uint32_t& field, When when)
{
    return Add({name, &field, Missing::WriteMember, {}, when});
}

CRegistryRecord& CRegistryRecord::Integer(const AnsiString& name, std::uint16_t& field, When when)
{
    return Add({name, &field, Missing::WriteMember, {}, when});
}

CRegistryRecord& CRegistryRecord::Integer(const AnsiString& name, std::int16_t& field, When when)
{
    return Add({name, &field, Missing::WriteMember, {}, when});
}

CRegistryRecord& CRegistryRecord::Integer(const AnsiString& name, std::uint8_t& field, When when)
{
    return Add({name, &field, Missing::WriteMember, {}, when});
}

CRegistryRecord& CRegistryRecord::Integer(const AnsiString& name, std::int8_t& field, When when)
{
    return Add({name, &field, Missing::WriteMember, {}, when});
}

CRegistryRecord& CRegistryRecord::Bool(const AnsiString& name, bool& field, When when)
{
    return Add({name, &field, Missing::WriteMember, {}, when});
}

CRegistryRecord& CRegistryRecord::String(const AnsiString& name, AnsiString& field, When when)
{
    // A stored empty text counts as existing and empties the field, unlike in NameOrDefault.
    return Add({name, &field, Missing::WriteMember, {}, when});
}

CRegistryRecord& CRegistryRecord::NameOrDefault(const AnsiString& name, AnsiString& field,
                                                AnsiString fallback, When when)
{
    // The field's own value is ignored when the stored one is missing or empty. Save still writes
    // an empty field as it is, and the next Load replaces it with the fallback.
    return Add({name, &field, Missing::TakeDefaultEmpty, std::move(fallback), when});
}

bool CRegistryRecord::Load() const
{
    // Const because only the bound fields change, not the rows. No callback is passed, so a number
    // refused by an added row's check is overwritten without notice.
    return registry::WithKey(HKEY_LOCAL_MACHINE, key_,
                             [this](TRegistry& reg) { registry::LoadRows(reg, values_); });
}

bool CRegistryRecord::Save(bool withName) const
{
    // Capturing withName by reference holds because WithKey runs the body before it returns.
    return registry::WithKey(HKEY_LOCAL_MACHINE, key_,
                             [&](TRegistry& reg) { registry::SaveRows(reg, values_, withName); });
}

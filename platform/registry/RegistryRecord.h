#pragma once
#include "platform/registry/Registry.h"
#include "platform/rtl/Types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// One row per setting: a group of settings is a list of rows, each naming one registry value
// once (its name, the member or control it binds to, what a missing value does, its default),
// walked in order by one loader and one saver.
//
// The registry type follows the member: texts are REG_SZ; integers of any width and switches
// REG_DWORD (a switch is written 0 or 1 and read as true when non-zero; a narrower member keeps
// the low bits of the DWORD it reads and is written sign- or zero-extended as its type is);
// floats and date-times an 8-byte REG_BINARY double. A stored value of another type raises
// ERegistryException, as a missing number or switch does; a missing text reads as "".
namespace registry {

// A value reached through its owner's calls (a control's state) rather than a member.
template <class T>
struct Access {
    std::function<T()> Get;
    std::function<void(const T&)> Set;
};

// Where a row's value lives: monostate for a value nothing holds (a row that only lays out a
// key's first values, or is read to check that it is there).
using Target = std::variant<std::monostate, AnsiString*, std::int32_t*, std::uint32_t*,
                            std::int16_t*, std::uint16_t*, std::int8_t*, std::uint8_t*, bool*,
                            float*, double*, Access<bool>, Access<int>, Access<AnsiString>>;

// A value a row writes instead of its member: monostate writes the member; an int a REG_DWORD,
// a text a REG_SZ, a double an 8-byte REG_BINARY.
using Fixed = std::variant<std::monostate, int, AnsiString, double>;

// What the loader does with a value the key lacks.
enum class Missing : std::uint8_t {
    Fails,            // raises (a missing text reads as ""), the rows after it not reached
    WriteMember,      // written from the member, which keeps its value
    WriteDefault,     // written as the row's default, the member unchanged
    TakeDefault,      // written as the row's default, which the member takes too
    TakeDefaultEmpty  // as TakeDefault, and also when the stored text is empty
};

// Which saves write a row.
enum class When : std::uint8_t { Always, WithName };

// Tells a stored number the member cannot use (checked on what the member would hold).
using Check = bool (*)(std::uint32_t);

// The registry type of a row's member, where the row knows it before it is bound.
enum class Type : std::uint8_t { Unknown, Text, Integer, Switch, Float };

// A row without its binding.
struct Rule {
    AnsiString Name;
    Missing IfMissing = Missing::Fails;
    Fixed Default = {};
    When Saved = When::Always;
    Check Usable = nullptr;
    Type Kind = Type::Unknown;
    Fixed First = {};  // what a freshly made key holds (WriteFirstValues); monostate: nothing
};

template <class T>
constexpr Type TypeOf()
{
    if constexpr (std::is_same_v<T, AnsiString>) return Type::Text;
    if constexpr (std::is_same_v<T, bool>) return Type::Switch;
    if constexpr (std::is_floating_point_v<T>) return Type::Float;
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) return Type::Integer;
    return Type::Unknown;
}

enum class Loaded : std::uint8_t { Read, Written, Rejected };

// One value of the open key into its target. Rejected: the stored number failed the row's
// check; the target and the key are left as they are.
Loaded LoadValue(TRegistry& reg, const Rule& rule, const Target& target);
// The target's value under the row's name.
void SaveValue(TRegistry& reg, const Rule& rule, const Target& target);
// The row's default (the target's value where it has none): a key's first value.
void WriteDefault(TRegistry& reg, const Rule& rule, const Target& target);
// The row's first value, when it has one.
void WriteFirstValue(TRegistry& reg, const Rule& rule);

// The binding of a row to what its owner holds. Owner void: the row holds the address itself.
template <class Owner>
struct Binding {
    std::function<Target(Owner&)> Of;
    Target operator()(Owner& owner) const { return Of ? Of(owner) : Target{}; }
};
template <>
struct Binding<void> {
    Target Of;
    Target operator()() const { return Of; }
};

namespace detail {
template <class T>
struct IsPair : std::false_type {
};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {
};

template <class M>
struct MemberType {
    using type = void;
};
template <class O, class T>
struct MemberType<T O::*> {
    using type = T;
};
template <class A, class B>
struct MemberType<std::pair<A, B>> {
    using type = typename MemberType<B>::type;
};
}  // namespace detail

template <class Owner = void>
struct Row : Rule {
    Binding<Owner> Bind;

    // A row bound to a member of the owner (`&Owner::Member`), to a member of a member
    // (`std::pair{&Owner::Record, &Record::Field}`), to a function of the owner giving a target,
    // or to nothing (`{}`).
    template <class M>
    Row(AnsiString name, M member, Missing missing = Missing::Fails, Fixed value = {},
        When when = When::Always, Check usable = nullptr)
        : Rule{std::move(name),  missing,
               std::move(value), when,
               usable,           TypeOf<typename detail::MemberType<M>::type>()},
          Bind{Make(member)}
    {
    }
    Row(AnsiString name, std::monostate, Missing missing = Missing::Fails, Fixed value = {})
        : Rule{std::move(name), missing, std::move(value)}
    {
    }

    Target Resolve(Owner& owner) const { return Bind(owner); }
    Target Resolve(const Owner& owner) const { return Bind(const_cast<Owner&>(owner)); }

private:
    template <class M>
    static std::function<Target(Owner&)> Make(M member)
    {
        if constexpr (std::is_member_object_pointer_v<M>) {
            return [member](Owner& o) -> Target { return &(o.*member); };
        } else if constexpr (detail::IsPair<M>::value) {
            return [member](Owner& o) -> Target { return &((o.*(member.first)).*(member.second)); };
        } else {
            return [member](Owner& o) -> Target { return member(o); };
        }
    }
};

template <>
struct Row<void> : Rule {
    Binding<void> Bind;

    Row(AnsiString name, Target target, Missing missing = Missing::Fails, Fixed value = {},
        When when = When::Always, Check usable = nullptr)
        : Rule{std::move(name), missing, std::move(value), when, usable}, Bind{std::move(target)}
    {
        std::visit(
            [this](const auto& t) {
                using P = std::decay_t<decltype(t)>;
                if constexpr (std::is_pointer_v<P>) Kind = TypeOf<std::remove_pointer_t<P>>();
            },
            Bind.Of);
    }
    Target Resolve() const { return Bind(); }
};

template <class Owner = void>
using Rows = std::vector<Row<Owner>>;

// Called for a stored number a row's check refused, before the member is written over it.
using OnRejected = std::function<void(TRegistry&, const Rule&, const Target&)>;

// Reads the rows in order into owner. A registry failure raises ERegistryException at that row,
// so the rows before it keep their new values and the rows after it are not touched. A number a
// row's check refuses keeps the member's value, which is written over it.
template <class Owner>
void LoadRows(TRegistry& reg, Owner& owner, const Rows<Owner>& rows,
              const OnRejected& rejected = {})
{
    for (const Row<Owner>& row : rows) {
        const Target target = row.Resolve(owner);
        if (LoadValue(reg, row, target) == Loaded::Rejected) {
            if (rejected) rejected(reg, row, target);
            SaveValue(reg, row, target);
        }
    }
}
void LoadRows(TRegistry& reg, const Rows<>& rows, const OnRejected& rejected = {});

// Writes every row from its member, in order; rows saved WithName only when withName is set.
// own, when set, may write a row itself and answer true.
template <class Owner>
void SaveRows(TRegistry& reg, const Owner& owner, const Rows<Owner>& rows, bool withName = true,
              const std::function<bool(TRegistry&, const Row<Owner>&)>& own = {})
{
    for (const Row<Owner>& row : rows) {
        if (row.Saved == When::WithName && !withName) continue;
        if (own && own(reg, row)) continue;
        SaveValue(reg, row, row.Resolve(owner));
    }
}
void SaveRows(TRegistry& reg, const Rows<>& rows, bool withName = true);

// Writes every row's default (its member where it has none): a key's first values.
template <class Owner>
void WriteDefaults(TRegistry& reg, const Owner& owner, const Rows<Owner>& rows)
{
    for (const Row<Owner>& row : rows) WriteDefault(reg, row, row.Resolve(owner));
}

// Writes the first value of every row that has one: a freshly made key.
template <class Owner>
void WriteFirstValues(TRegistry& reg, const Rows<Owner>& rows)
{
    for (const Row<Owner>& row : rows) WriteFirstValue(reg, row);
}

// A + B + ... in order.
template <class Owner>
Rows<Owner> Join(std::initializer_list<const Rows<Owner>*> parts)
{
    Rows<Owner> all;
    for (const Rows<Owner>* part : parts) all.insert(all.end(), part->begin(), part->end());
    return all;
}

// Runs body on key (under root) opened with full access and created when missing. False when
// the key cannot be opened or the registry raises while body runs (the values handled before the
// error keep what body gave them); no message is shown.
bool WithKey(HKEY root, const AnsiString& key, const std::function<void(TRegistry&)>& body);

}  // namespace registry

// A group of settings of one key under HKEY_LOCAL_MACHINE bound to the fields of one object (a
// bin, a sorter's settings, the lot information, a link's settings).
//
// Load walks the values in order: a value that exists is read with its type into its field; a
// missing one is written from the field, which holds the default, so the first start fills the
// registry and later starts read it back (other rules per row: registry::Missing). Save writes
// every value in the same order; values bound "with name" (a bin's name and kind) are written
// only by a save with name. The first value that cannot be read or written (no access, a value
// stored with another type) ends the walk: the answer is false, the fields read so far keep what
// was read, the rest keep their values and nothing after that point is written. No message is
// shown and nothing is thrown.
//
// Each Load or Save opens its own access to the key (created when missing) and lets it go at the
// end, so no key stays open between calls.
class CRegistryRecord {
public:
    using When = registry::When;
    using Missing = registry::Missing;

    explicit CRegistryRecord(AnsiString key);

    CRegistryRecord& Integer(const AnsiString& name, std::int32_t& field, When when = When::Always);
    CRegistryRecord& Integer(const AnsiString& name, std::uint32_t& field,
                             When when = When::Always);
    CRegistryRecord& Integer(const AnsiString& name, std::uint16_t& field,
                             When when = When::Always);
    CRegistryRecord& Integer(const AnsiString& name, std::int16_t& field, When when = When::Always);
    CRegistryRecord& Integer(const AnsiString& name, std::uint8_t& field, When when = When::Always);
    CRegistryRecord& Integer(const AnsiString& name, std::int8_t& field, When when = When::Always);
    CRegistryRecord& Bool(const AnsiString& name, bool& field, When when = When::Always);
    CRegistryRecord& String(const AnsiString& name, AnsiString& field, When when = When::Always);
    // A name that is never left empty: when the value is missing or empty, `fallback` is written
    // and the field takes it.
    CRegistryRecord& NameOrDefault(const AnsiString& name, AnsiString& field, AnsiString fallback,
                                   When when = When::Always);
    // stem + "1" to stem + N, one text each.
    template <std::size_t N>
    CRegistryRecord& Series(const AnsiString& stem, std::array<AnsiString, N>& texts,
                            When when = When::Always)
    {
        for (std::size_t i = 0; i < N; ++i) String(stem + std::to_string(i + 1), texts[i], when);
        return *this;
    }
    // Any other row.
    CRegistryRecord& Add(registry::Row<> row);
    // Every row of a table, in order.
    CRegistryRecord& Add(const registry::Rows<>& rows);

    bool Load() const;
    bool Save(bool withName = true) const;

    const registry::Rows<>& Rows() const { return values_; }

private:
    AnsiString key_;
    registry::Rows<> values_;
};

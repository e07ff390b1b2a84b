#include "core/SettingsRows.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace settings {

namespace {

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Clang 14 does not yet deduce an aggregate's arguments from its initialisers.
template <class... F>
Overload(F...) -> Overload<F...>;

// The member a field names, as a pointer of its own type (nullptr for monostate).
using Target = std::variant<std::monostate, AnsiString*, int*, bool*, std::uint16_t*, float*>;

Target Resolve(G& g, const Field& field)
{
    return std::visit(
        [&](const auto& f) -> Target {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, std::monostate>) {
                return std::monostate{};
            } else if constexpr (std::is_member_object_pointer_v<F>) {
                return &(g.*f);
            } else {
                return &((g.*(f.first)).*(f.second));
            }
        },
        field);
}

// Rows are only read through this.
Target Resolve(const G& g, const Field& field) { return Resolve(const_cast<G&>(g), field); }

// A stored double beyond the float's range becomes the infinity of its sign, as rounding would
// make it; converting it directly is undefined, and the value may come from an edited file.
float ToFloat(double d)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) {
        return d > 0 ? kInf : -kInf;
    }
    return float(d);
}

void ReadInto(const TRegistry& reg, const AnsiString& name, const Target& target)
{
    std::visit(Overload{
                   [](std::monostate) {},
                   [&](AnsiString* m) { *m = reg.ReadString(name); },
                   [&](int* m) { *m = reg.ReadInteger(name); },
                   [&](bool* m) { *m = reg.ReadInteger(name) != 0; },
                   [&](std::uint16_t* m) { *m = std::uint16_t(reg.ReadInteger(name)); },
                   [&](float* m) { *m = ToFloat(reg.ReadFloat(name)); },
               },
               target);
}

void WriteFrom(TRegistry& reg, const AnsiString& name, const Target& target)
{
    std::visit(Overload{
                   [&](std::monostate) {
                       throw ERegistryException("No value to write for '" + name + "'");
                   },
                   [&](AnsiString* m) { reg.WriteString(name, *m); },
                   [&](int* m) { reg.WriteInteger(name, *m); },
                   [&](bool* m) { reg.WriteBool(name, *m); },
                   [&](std::uint16_t* m) { reg.WriteInteger(name, *m); },
                   [&](float* m) { reg.WriteFloat(name, double(*m)); },
               },
               target);
}

void WriteFixed(TRegistry& reg, const Row& row, const Target& target)
{
    std::visit(Overload{
                   [&](std::monostate) { WriteFrom(reg, row.Name, target); },
                   [&](int v) { reg.WriteInteger(row.Name, v); },
                   [&](const AnsiString& v) { reg.WriteString(row.Name, v); },
                   [&](double v) { reg.WriteFloat(row.Name, v); },
               },
               row.Value);
}

// The member takes the row's fixed value where the two have the same kind (text or number).
void Take(const Row& row, const Target& target)
{
    std::visit(
        [](const auto& m, const auto& v) {
            using M = std::decay_t<decltype(m)>;
            using V = std::decay_t<decltype(v)>;
            if constexpr (!std::is_same_v<M, std::monostate> &&
                          !std::is_same_v<V, std::monostate>) {
                using T = std::remove_pointer_t<M>;
                if constexpr (std::is_same_v<T, AnsiString> == std::is_same_v<V, AnsiString>) {
                    *m = T(v);
                }
            }
        },
        target, row.Value);
}

}  // namespace

void LoadRows(TRegistry& reg, G& g, const Rows& rows)
{
    for (const Row& row : rows) {
        Target target = Resolve(g, row.Member);
        if (row.Kind == Read::Plain || reg.ValueExists(row.Name)) {
            ReadInto(reg, row.Name, target);
        } else if (row.Kind == Read::OrCreate) {
            WriteFrom(reg, row.Name, target);
        } else {
            WriteFixed(reg, row, target);
            if (row.Kind == Read::OrCreateAndTake) Take(row, target);
        }
    }
}

void SaveRows(TRegistry& reg, const G& g, const Rows& rows,
              const std::function<bool(TRegistry&, const Row&)>& own)
{
    for (const Row& row : rows) {
        if (own && own(reg, row)) continue;
        WriteFrom(reg, row.Name, Resolve(g, row.Member));
    }
}

void WriteValues(TRegistry& reg, const G& g, const Rows& rows)
{
    for (const Row& row : rows) WriteFixed(reg, row, Resolve(g, row.Member));
}

Rows Join(std::initializer_list<const Rows*> parts)
{
    Rows all;
    for (const Rows* part : parts) all.insert(all.end(), part->begin(), part->end());
    return all;
}

}  // namespace settings

#pragma once
#include "model/BinGroupings.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <vector>

// How every element of the bin model (a bin, a sorter's settings, the lot information) lives in
// the registry under HKEY_LOCAL_MACHINE: a key and a fixed list of values, each bound to a field.
//
// Load walks the values in order: a value that exists is read with its type into its field; a
// missing one is written from the field, which holds the default, so the first start fills the
// registry and later starts read it back. Save writes every value in the same order; values bound
// "with name" (a bin's name and kind) are written only by a save with name. The first value that
// cannot be read or written (no access, a value stored with another type) ends the walk: the
// answer is false, the fields read so far keep what was read, the rest keep their values and
// nothing after that point is written. No message is shown and nothing is thrown.
//
// Each Load or Save opens its own access to the key (created when missing) and lets it go at the
// end, so no key stays open between calls.
class CRegistryRecord {
public:
    enum class When { Always, WithName };

    explicit CRegistryRecord(AnsiString key);

    CRegistryRecord& Integer(const AnsiString& name, std::int32_t& field, When when = When::Always);
    CRegistryRecord& Integer(const AnsiString& name, std::uint32_t& field,
                             When when = When::Always);
    // Keeps the low 16 bits of the stored integer.
    CRegistryRecord& Integer(const AnsiString& name, std::uint16_t& field,
                             When when = When::Always);
    // Keeps the low 16 bits; written sign-extended.
    CRegistryRecord& Integer(const AnsiString& name, std::int16_t& field, When when = When::Always);
    // Keeps the low 8 bits of the stored integer.
    CRegistryRecord& Integer(const AnsiString& name, std::uint8_t& field, When when = When::Always);
    // Keeps the low 8 bits; written sign-extended.
    CRegistryRecord& Integer(const AnsiString& name, std::int8_t& field, When when = When::Always);
    // An integer 0 or 1; any non-zero value reads as true.
    CRegistryRecord& Bool(const AnsiString& name, bool& field, When when = When::Always);
    CRegistryRecord& String(const AnsiString& name, AnsiString& field, When when = When::Always);
    // A name that is never left empty: when the value is missing or empty, `fallback` is written
    // and the field takes it.
    CRegistryRecord& NameOrDefault(const AnsiString& name, AnsiString& field, AnsiString fallback,
                                   When when = When::Always);
    // "BinGrouping1" to "BinGrouping5".
    CRegistryRecord& Groupings(CBinGroupings& groupings);

    bool Load() const;
    bool Save(bool withName = true) const;

private:
    enum class Type { Int32, UInt32, UInt16, Int16, UInt8, Int8, Bool, String, NameOrDefault };
    struct Value {
        AnsiString name;
        Type type;
        void* field;
        When when;
        AnsiString fallback;
    };
    CRegistryRecord& Add(const AnsiString& name, Type type, void* field, When when,
                         AnsiString fallback = {});

    AnsiString key_;
    std::vector<Value> values_;
};

/*
 * Binds registry values to fields of the caller and moves them in either direction. The builder
 * calls each append a name, a type tag and the field's address to one list, and return the record
 * so that they can be chained; Load and Save then walk that list and use the tag to turn the
 * address back into a typed field. The record owns no field, so the bound objects must stay alive
 * and in place until its last Load or Save.
 */
#include "model/RegistryRecord.h"

#include "platform/registry/Registry.h"

#include <utility>

namespace {

// Full access on HKEY_LOCAL_MACHINE, the key created when missing.
bool OpenElement(TRegistry& reg, const AnsiString& key)
{
    // The root has to be chosen first, because the key path is opened relative to it.
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    return reg.OpenKey(key, true);
}

}  // namespace

// The reservation only spares regrowth and is no limit. The list may grow or be copied freely,
// since its entries point at the caller's fields and not at each other.
CRegistryRecord::CRegistryRecord(AnsiString key) : key_(std::move(key)) { values_.reserve(48); }

// The tag must name the exact type behind `field`: the later cast is unchecked, and a wrong tag
// would read or write the wrong number of bytes. The typed overloads keep the two in step, so a
// new type needs an overload, a tag and a case in both Load and Save.
CRegistryRecord& CRegistryRecord::Add(const AnsiString& name, Type type, void* field, When when,
                                      AnsiString fallback)
{
    values_.push_back(Value{name, type, field, when, std::move(fallback)});
    return *this;
}

CRegistryRecord& CRegistryRecord::Integer(const AnsiString& name, std::int32_t& field, When when)
{
    return Add(name, Type::Int32, &field, when);
}

CRegistryRecord& CRegistryRecord::Integer(const AnsiString& name, std::uint32_t& field, When when)
{
    return Add(name, Type::UInt32, &field, when);
}

CRegistryRecord& CRegistryRecord::Integer(const AnsiString& name, std::uint16_t& field, When when)
{
    return Add(name, Type::UInt16, &field, when);
}

CRegistryRecord& CRegistryRecord::Integer(const AnsiString& name, std::int16_t& field, When when)
{
    return Add(name, Type::Int16, &field, when);
}

CRegistryRecord& CRegistryRecord::Integer(const AnsiString& name, std::uint8_t& field, When when)
{
    return Add(name, Type::UInt8, &field, when);
}

CRegistryRecord& CRegistryRecord::Integer(const AnsiString& name, std::int8_t& field, When when)
{
    return Add(name, Type::Int8, &field, when);
}

CRegistryRecord& CRegistryRecord::Bool(const AnsiString& name, bool& field, When when)
{
    return Add(name, Type::Bool, &field, when);
}

CRegistryRecord& CRegistryRecord::String(const AnsiString& name, AnsiString& field, When when)
{
    return Add(name, Type::String, &field, when);
}

CRegistryRecord& CRegistryRecord::NameOrDefault(const AnsiString& name, AnsiString& field,
                                                AnsiString fallback, When when)
{
    return Add(name, Type::NameOrDefault, &field, when, std::move(fallback));
}

CRegistryRecord& CRegistryRecord::Groupings(CBinGroupings& groupings)
{
    // Taken by reference because the addresses of the elements are stored; a local copy would
    // leave them dangling after the return.
    auto& texts = groupings.Texts();
    for (unsigned i = 0; i < CBinGroupings::Count; ++i) {
        // Names count from 1 and the array from 0, so "BinGrouping1" is bound to texts[0].
        String("BinGrouping" + std::to_string(i + 1), texts[i]);
    }
    return *this;
}

namespace {

// Undoes the type erasure made by Add; valid only with the type that the value's tag stands for.
template <class T>
T& As(void* field)
{
    return *static_cast<T*>(field);
}

}  // namespace

// Can be const although it changes the fields, because they lie outside the record and are reached
// through stored pointers.
bool CRegistryRecord::Load() const
{
    // Write access is needed even for loading, since missing values are created on the way.
    TRegistry reg(KEY_ALL_ACCESS);
    try {
        if (!OpenElement(reg, key_)) return false;
        for (const Value& v : values_) {
            const bool exists = reg.ValueExists(v.name);
            switch (v.type) {
                case Type::Int32:
                    if (exists)
                        As<std::int32_t>(v.field) = reg.ReadInteger(v.name);
                    else
                        reg.WriteInteger(v.name, As<std::int32_t>(v.field));
                    break;
                // The registry call takes a signed integer, so large values pass through it as
                // negative ones: 4294967295 is stored as -1 and the cast on reading restores it.
                case Type::UInt32:
                    if (exists)
                        As<std::uint32_t>(v.field) = std::uint32_t(reg.ReadInteger(v.name));
                    else
                        reg.WriteInteger(v.name, int(As<std::uint32_t>(v.field)));
                    break;
                // An oversized stored value wraps instead of failing: 70000 is read as 4464.
                case Type::UInt16:
                    if (exists)
                        As<std::uint16_t>(v.field) = std::uint16_t(reg.ReadInteger(v.name));
                    else
                        reg.WriteInteger(v.name, As<std::uint16_t>(v.field));
                    break;
                case Type::Int16:
                    if (exists)
                        As<std::int16_t>(v.field) = std::int16_t(reg.ReadInteger(v.name));
                    else
                        reg.WriteInteger(v.name, As<std::int16_t>(v.field));
                    break;
                case Type::UInt8:
                    if (exists)
                        As<std::uint8_t>(v.field) = std::uint8_t(reg.ReadInteger(v.name));
                    else
                        reg.WriteInteger(v.name, As<std::uint8_t>(v.field));
                    break;
                // Stored values from 128 to 255 come back negative: 200 is read as -56.
                case Type::Int8:
                    if (exists)
                        As<std::int8_t>(v.field) = std::int8_t(reg.ReadInteger(v.name));
                    else
                        reg.WriteInteger(v.name, As<std::int8_t>(v.field));
                    break;
                case Type::Bool:
                    if (exists)
                        As<bool>(v.field) = reg.ReadBool(v.name);
                    else
                        reg.WriteBool(v.name, As<bool>(v.field));
                    break;
                case Type::String:
                    if (exists)
                        As<AnsiString>(v.field) = reg.ReadString(v.name);
                    else
                        reg.WriteString(v.name, As<AnsiString>(v.field));
                    break;
                case Type::NameOrDefault: {
                    // Missing and empty are treated alike. Unlike the other types, the field's
                    // present value is not what gets written; the fallback is.
                    AnsiString text = exists ? reg.ReadString(v.name) : AnsiString();
                    if (text.empty()) {
                        reg.WriteString(v.name, v.fallback);
                        text = v.fallback;
                    }
                    // Reached only after a needed fallback has been written, so a failed write
                    // leaves the field as it was.
                    As<AnsiString>(v.field) = text;
                    break;
                }
            }
        }
    } catch (const ERegistryException&) {
        // There is no rollback: fields already read and defaults already written stay.
        return false;
    }
    return true;
}

bool CRegistryRecord::Save(bool withName) const
{
    TRegistry reg(KEY_ALL_ACCESS);
    try {
        if (!OpenElement(reg, key_)) return false;
        for (const Value& v : values_) {
            // Skips the value but not the rest of the walk, so a save without name leaves the
            // stored name untouched.
            if (v.when == When::WithName && !withName) continue;
            switch (v.type) {
                case Type::Int32:
                    reg.WriteInteger(v.name, As<std::int32_t>(v.field));
                    break;
                case Type::UInt32:
                    reg.WriteInteger(v.name, int(As<std::uint32_t>(v.field)));
                    break;
                case Type::UInt16:
                    reg.WriteInteger(v.name, As<std::uint16_t>(v.field));
                    break;
                case Type::Int16:
                    reg.WriteInteger(v.name, As<std::int16_t>(v.field));
                    break;
                case Type::UInt8:
                    reg.WriteInteger(v.name, As<std::uint8_t>(v.field));
                    break;
                case Type::Int8:
                    reg.WriteInteger(v.name, As<std::int8_t>(v.field));
                    break;
                case Type::Bool:
                    reg.WriteBool(v.name, As<bool>(v.field));
                    break;
                case Type::String:
                // The fallback plays no part in saving: an empty name is stored empty, and the
                // next Load replaces it.
                case Type::NameOrDefault:
                    reg.WriteString(v.name, As<AnsiString>(v.field));
                    break;
            }
        }
    } catch (const ERegistryException&) {
        // Values written before the failure remain, so the key can hold a mix of new and old ones.
        return false;
    }
    return true;
}

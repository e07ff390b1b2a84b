/*
 * Carries single settings between an open registry key and the caller's variables. WithKey hands
 * the open key to the caller's body, which calls the helpers on it. Each helper asks ValueExists
 * first, so a missing name is written instead of read.
 */
#include "plc/RegistryValues.h"

#include "platform/registry/RegistryRecord.h"

namespace plcreg {

bool WithKey(HKEY root, const AnsiString& key, const std::function<void(TRegistry&)>& body)
{
    return registry::WithKey(root, key, body);
}

void ReadOrCreate(TRegistry& reg, const AnsiString& name, bool& value)
{
    if (reg.ValueExists(name))
        value = reg.ReadBool(name);
    else
        reg.WriteBool(name, value);
}

void ReadOrCreate(TRegistry& reg, const AnsiString& name, int& value)
{
    if (reg.ValueExists(name))
        value = reg.ReadInteger(name);
    else
        reg.WriteInteger(name, value);
}

void ReadOrCreate(TRegistry& reg, const AnsiString& name, AnsiString& value)
{
    if (reg.ValueExists(name))
        value = reg.ReadString(name);
    else
        reg.WriteString(name, value);
}

void ReadOrCreate(TRegistry& reg, const AnsiString& name, std::uint16_t& value)
{
    // The cast keeps the low 16 bits, so a stored 65537 is read as 1.
    if (reg.ValueExists(name))
        value = std::uint16_t(reg.ReadInteger(name));
    else
        reg.WriteInteger(name, value);
}

// With value 5 and missing 0, a first call stores 0 and leaves 5; the next call finds the entry
// and sets value to 0.
void ReadOrWrite(TRegistry& reg, const AnsiString& name, int& value, int missing)
{
    if (reg.ValueExists(name))
        value = reg.ReadInteger(name);
    else
        reg.WriteInteger(name, missing);
}

void ReadOrWrite(TRegistry& reg, const AnsiString& name, bool& value, bool missing)
{
    if (reg.ValueExists(name))
        value = reg.ReadBool(name);
    else
        reg.WriteBool(name, missing);
}

}  // namespace plcreg

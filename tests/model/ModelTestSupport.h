#pragma once
// Helpers shared by the bin-model tests.

#include "platform/registry/Registry.h"

#include <map>
#include <string>

namespace kvtest {

// Every value below a key of HKEY_LOCAL_MACHINE, by "subkey\value", as type and text, so two
// starts can be compared whole.
inline std::map<std::string, std::string> Snapshot(const std::string& key)
{
    std::map<std::string, std::string> out;
    TRegistry reg(KEY_READ);
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(key)) return out;
    std::vector<AnsiString> names;
    reg.GetValueNames(names);
    for (const AnsiString& n : names) {
        if (reg.GetDataType(n) == rdInteger) {
            out[n] = "dword:" + std::to_string(reg.ReadInteger(n));
        } else {
            out[n] = "sz:" + reg.ReadString(n);
        }
    }
    std::vector<AnsiString> keys;
    reg.GetKeyNames(keys);
    reg.CloseKey();
    for (const AnsiString& k : keys) {
        for (auto& [name, value] : Snapshot(key + "\\" + k)) out[k + "\\" + name] = value;
    }
    return out;
}

// The value of HKEY_LOCAL_MACHINE key\name as Snapshot shows it; "" when missing.
inline std::string Value(const std::string& key, const std::string& name)
{
    TRegistry reg(KEY_READ);
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return "";
    if (reg.GetDataType(name) == rdInteger) return "dword:" + std::to_string(reg.ReadInteger(name));
    return "sz:" + reg.ReadString(name);
}

// Writes one value under HKEY_LOCAL_MACHINE, creating the key.
inline void PutString(const std::string& key, const std::string& name, const std::string& value)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(key, true);
    reg.WriteString(name, value);
}
inline void PutInteger(const std::string& key, const std::string& name, int value)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(key, true);
    reg.WriteInteger(name, value);
}

// Removes a key of HKEY_LOCAL_MACHINE with everything below it.
inline void DeleteKey(const std::string& key)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    reg.DeleteKey(key);
}

}  // namespace kvtest

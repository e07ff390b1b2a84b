#pragma once
#include "platform/registry/Registry.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <functional>

// The registry groups of the parameter blocks: every value is read when it exists and otherwise
// created from the member's current value; a failing group answers false without a message.
namespace plcreg {

// Runs body on key (under root) opened with full access and created when missing. False when
// the key cannot be opened or the registry raises while body runs (the values handled before the
// error keep what body gave them).
bool WithKey(HKEY root, const AnsiString& key, const std::function<void(TRegistry&)>& body);

// Read-or-create of one value of the open key.
void ReadOrCreate(TRegistry& reg, const AnsiString& name, bool& value);
void ReadOrCreate(TRegistry& reg, const AnsiString& name, int& value);
void ReadOrCreate(TRegistry& reg, const AnsiString& name, AnsiString& value);
// A 16-bit member keeps the low 16 bits of the DWORD and is written as an unsigned number.
void ReadOrCreate(TRegistry& reg, const AnsiString& name, std::uint16_t& value);

// The value when it exists; otherwise `missing` is written and value is left as it is.
void ReadOrWrite(TRegistry& reg, const AnsiString& name, int& value, int missing);
void ReadOrWrite(TRegistry& reg, const AnsiString& name, bool& value, bool missing);

}  // namespace plcreg

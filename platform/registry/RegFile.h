#pragma once
#include "platform/rtl/Types.h"

#include <string>

namespace registry {

// Registry files as Windows' `reg export` writes them: "Windows Registry Editor Version 5.00",
// UTF-16LE with a byte-order mark, CRLF line ends. A key name is given in full, the way reg.exe
// takes it: "HKEY_CURRENT_USER\\Software\\Orvo" (HKCU and HKLM are accepted as well).

// The file's bytes for the key and everything below it; raises ERegistryException when the key
// does not exist.
std::string ExportRegText(const AnsiString& keyName);

// Writes ExportRegText to fileName through a temporary file and a rename, so the file is either
// the old one or the whole new one. Raises ERegistryException on failure.
void ExportRegFile(const AnsiString& keyName, const std::string& fileName);

// Applies a registry file: Version 5.00 (UTF-16LE) or REGEDIT4 (Windows-1252 bytes), with
// "[-key]" deleting a key and "\"name\"=-" a value. The whole file is checked first: a file with
// an error raises ERegistryException naming the line, and changes nothing.
void ImportRegText(const std::string& bytes);
void ImportRegFile(const std::string& fileName);

// The same for a file that may touch only the key `keyName` and what lies below it (a backup of
// that tree): a key line outside it, like any error, raises ERegistryException and changes
// nothing. CheckRegTextUnder only checks.
void CheckRegTextUnder(const std::string& bytes, const AnsiString& keyName);
void ImportRegTextUnder(const std::string& bytes, const AnsiString& keyName);

}  // namespace registry

#pragma once
#include "platform/rtl/Types.h"

#include <string>
#include <string_view>

// Helpers of the system's own log files (application log, daily logs).
namespace core {

// The text with every carriage return and line feed replaced by a blank: text from operators,
// files or peers must not split a log or audit line, nor forge one.
AnsiString OneLine(AnsiString text);

// Appends the bytes at the end of the file in one append-mode write, creating the file when it is
// missing (not its folder). Writers in this process take turns and each write lands whole at the
// end, so lines of concurrent writers, in this process or another, never interleave or get lost.
// False, with errno set, when the file cannot be opened or written.
bool AppendToFile(const std::string& nativePath, std::string_view bytes);

}  // namespace core

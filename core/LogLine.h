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
// False, with errno set, when the file cannot be opened or written. `folderToMake`, when given, is
// made first where it is missing.
//
// On a real-time thread the line is queued instead and written by a thread of normal priority,
// in the order queued; true then means queued, and a line that cannot be written is told on
// standard error.
bool AppendToFile(const std::string& nativePath, std::string_view bytes,
                  const std::string& folderToMake = {});

// Waits until every line queued so far by a real-time thread is written (the program's exit does
// too).
void FlushQueuedLines();

}  // namespace core

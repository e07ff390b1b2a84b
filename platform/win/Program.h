#pragma once
#include "platform/rtl/Types.h"
#include "platform/win/OsResult.h"

#include <vector>

namespace win {

// Starts a program directly with posix_spawn, never through a shell, so no argument is ever
// parsed as a command. A path without '/' is looked up on PATH. The child gets argv[0] = path,
// our environment and working directory, default signal handling, an empty signal mask and none
// of our descriptors above 2. The caller reaps it (waitpid).
StartResult StartProgram(const AnsiString& path, const std::vector<AnsiString>& args = {});

}  // namespace win

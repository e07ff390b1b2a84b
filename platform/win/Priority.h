#pragma once
#include "platform/win/OsResult.h"

#include <climits>
#include <cstdint>

#include <sys/types.h>

namespace win {

// Priority and cores of one whole process (pid > 0: never a group, a user or "the caller"). Linux
// keeps both per thread, so each call applies to every thread the process has at that moment;
// threads it starts later inherit from their creator. Only ever used on the soft PLC process and
// our own.

// nice value, -20 (highest) .. 19; raising priority needs CAP_SYS_NICE or RLIMIT_NICE.
OsResult SetProcessPriority(pid_t pid, int niceValue);
// The main thread's nice value; INT_MIN when the process does not exist.
int GetProcessPriority(pid_t pid);

// Bit n of mask is core n, as in a Windows affinity mask.
OsResult SetProcessAffinity(pid_t pid, std::uint64_t mask);
// The main thread's mask; 0 when the process does not exist.
std::uint64_t GetProcessAffinity(pid_t pid);

}  // namespace win

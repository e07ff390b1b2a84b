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

// The calling thread under SCHED_FIFO at `priority` (1 to 99): it then runs whenever it is ready,
// ahead of every normal thread, so a periodic loop keeps its deadlines on a loaded machine. Needs
// root, CAP_SYS_NICE or an RLIMIT_RTPRIO that allows the priority; refused otherwise. Only ever the
// caller's own thread.
OsResult SetCurrentThreadRealTime(int priority);
// The calling thread's scheduling policy (SCHED_OTHER, SCHED_FIFO, ...).
int CurrentThreadPolicy();

}  // namespace win

#pragma once

namespace rtl {
class Clock;
}

// Real-time scheduling of the program's periodic threads: the result hand-over's 1 ms passes and
// the machine cycle. On a loaded machine a thread at normal priority can wait longer for a core
// than a handshake window lasts (the result exchange's is 30 ms); under SCHED_FIFO it runs as soon
// as its sleep ends. Asked for where the system permits it (root or CAP_SYS_NICE); a refusal is
// written to the application log once per run and the thread goes on at normal priority. Only a
// thread that sleeps on the system clock is raised: on a test's fake clock a loop has no deadline
// to keep.
//
// The priorities, highest first.
constexpr int kHandOverRealTimePriority = 20;
constexpr int kCycleRealTimePriority = 10;

// Raises the calling thread, which sleeps on `clock`; true when it runs under SCHED_FIFO
// afterwards.
bool RaiseThreadToRealTime(const char* threadName, int priority, const rtl::Clock& clock);

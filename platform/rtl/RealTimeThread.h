#pragma once

namespace rtl {

// Whether the calling thread is one of the program's real-time threads (the worker cycle, the
// result hand-over, the soft PLC's scan). Marked when the thread asks for real-time scheduling,
// whether or not the system grants it and whatever clock it sleeps on, so the paths that must
// keep file I/O and the GUI thread's locks off a real-time thread take the same turn in a test
// as on the machine.
void MarkThisThreadRealTime();
bool ThisThreadIsRealTime();

}  // namespace rtl

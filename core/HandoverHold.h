#pragma once
#include <atomic>

// Set from program start until the main window's first showing has handed the result hand-over
// thread its switches: while it is set, a pass of that thread does nothing at all.
extern std::atomic<bool> HandoverHold;

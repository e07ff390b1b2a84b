#pragma once
#include <functional>
#include <string>

// Every test runs in a temporary home of its own (working directory, registry file, alias
// folders, drive root, lock folder, shared-memory name), made by the test main before the test
// starts and removed after it (kept when KAVRON_KEEP_HOME is set). The process-wide state of the
// platform layers is reset between tests.
namespace kvtest {

// Absolute path of the running test's home (also the working directory).
const std::string& Home();

// Absolute path of the source tree (for golden files and fixtures).
std::string SourceDir();

// Adds a reset of process-wide state kept by a library above the platform layers (class-wide
// counters and settings), run with the layers' resets between tests. A test binary registers it
// once, from a static object in one of its files.
void AddProcessWideReset(std::function<void()> reset);

// Name unique to the running test, for shared-memory images, lock files and process tags.
const std::string& UniqueName();

}  // namespace kvtest

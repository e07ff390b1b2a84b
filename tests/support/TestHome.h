#pragma once
#include <string>

// Every test process runs in a temporary home of its own (working directory, registry file,
// shared-memory name), made by the test main before any test starts.
namespace kvtest {

// Absolute path of this process's temporary home (also the working directory).
const std::string& Home();

// Absolute path of the source tree (for golden files and fixtures).
std::string SourceDir();

// Name unique to this test process, for shared-memory images and lock files.
const std::string& UniqueName();

}  // namespace kvtest

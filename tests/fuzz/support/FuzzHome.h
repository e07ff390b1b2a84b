#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What every fuzz target shares: a temporary home of its own and the checks that end a run.
namespace kvfuzz {

// Makes this process's temporary home (working directory, registry file, drive root, lock
// folder, shared-memory name) and removes it when the process exits. Call once, from
// LLVMFuzzerInitialize, before anything reads the environment.
void EnterHome();

// Absolute path of the home.
const std::string& Home();

// Deletes every key and value under both registry roots, so one input's settings never reach the
// next.
void ClearRegistry();

// A broken promise of the code under test: prints what and aborts, which libFuzzer reports as a
// finding with the input that caused it.
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {});

inline void Check(bool ok, std::string_view what, std::string_view detail = {})
{
    if (!ok) Fail(what, detail);
}

// The input's bytes as text.
inline std::string Text(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace kvfuzz

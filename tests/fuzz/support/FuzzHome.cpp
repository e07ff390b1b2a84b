#include "tests/fuzz/support/FuzzHome.h"

#include "platform/registry/Registry.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace kvfuzz {
namespace {

std::string g_home;

constexpr const char* kPrefix = "kavron-fuzz-";

// Homes of runs that ended on a finding or a time-out (libFuzzer leaves without exit hooks then):
// "kavron-fuzz-<pid>-XXXXXX" of a process that no longer exists.
void RemoveStaleHomes(const std::filesystem::path& base)
{
    std::error_code ec;
    std::vector<std::filesystem::path> stale;
    for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) continue;
        const std::string rest = name.substr(std::strlen(kPrefix));
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        if (pid <= 0 || *end != '-' || std::strlen(end) != 7) continue;
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        stale.push_back(e.path());
    }
    for (const auto& p : stale) std::filesystem::remove_all(p, ec);
}

void RemoveHome()
{
    // The registry's own exit hook was registered after this one and has run already.
    std::error_code ec;
    if (!g_home.empty()) std::filesystem::remove_all(g_home, ec);
}

}  // namespace

void EnterHome()
{
    namespace fs = std::filesystem;
    if (!g_home.empty()) return;
    // In memory when the machine has it: a run makes millions of files and settings writes
    // that nobody keeps, and syncing them to a disk would be most of its time.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    RemoveStaleHomes(base);
    std::string tmpl = (base / (kPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) {
        std::perror("kavron fuzz home");
        std::abort();
    }
    g_home = tmpl;
    std::atexit(&RemoveHome);
    const std::string unique = kPrefix + std::to_string(getpid());
    setenv("KAVRON_REGISTRY", (fs::path(tmpl) / "registry.db").c_str(), 1);
    setenv("KAVRON_SOFTPLC_SHM", ("/" + unique).c_str(), 1);
    setenv("KAVRON_DRIVE_ROOT", (fs::path(tmpl) / "drives").c_str(), 1);
    setenv("KAVRON_LOCK_DIR", (fs::path(tmpl) / "locks").c_str(), 1);
}

const std::string& Home() { return g_home; }

void ClearRegistry()
{
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        TRegistry reg;
        reg.setRootKey(root);
        if (!reg.OpenKey("\\", false)) continue;
        std::vector<AnsiString> names;
        reg.GetValueNames(names);
        for (const AnsiString& n : names) reg.DeleteValue(n);
        reg.GetKeyNames(names);
        reg.CloseKey();
        for (const AnsiString& n : names) reg.DeleteKey("\\" + n);
        Check(reg.OpenKey("\\", false), "a registry root is gone");
        reg.GetValueNames(names);
        if (!names.empty()) Fail("a value of a registry root cannot be deleted", names[0]);
        reg.GetKeyNames(names);
        if (!names.empty()) Fail("a registry key cannot be deleted", names[0]);
    }
}

void Fail(std::string_view what, std::string_view detail)
{
    std::fprintf(stderr, "kavron fuzz: %.*s", int(what.size()), what.data());
    if (!detail.empty()) std::fprintf(stderr, ": %.*s", int(detail.size()), detail.data());
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace kvfuzz

#include "tests/fuzz/support/FuzzHome.h"

#include "platform/registry/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace kvfuzz {
namespace {

std::string g_home;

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
    std::string tmpl = (base / "kavron-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) {
        std::perror("kavron fuzz home");
        std::abort();
    }
    g_home = tmpl;
    std::atexit(&RemoveHome);
    const std::string unique = "kavron-fuzz-" + std::to_string(getpid());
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

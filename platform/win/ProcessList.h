#pragma once
#include "platform/rtl/Types.h"

#include <optional>
#include <vector>

#include <sys/types.h>

namespace win {

// One running process as /proc shows it.
struct ProcessEntry {
    pid_t pid = 0;
    AnsiString comm;       // the kernel's process name, cut to 15 bytes
    AnsiString exeName;    // file name of /proc/pid/exe, else of argv[0]; "" for kernel threads
    AnsiString argv0Name;  // file name of argv[0] ('/' or '\' separated); "" when there is none
    int threads = 0;
};

// Whole-name match without regard to (ASCII) case against comm, exeName and argv0Name. A comm of
// 15 bytes may be a cut-off longer name: it answers only for a name the executable or argv[0]
// name confirms, so neither a prefix nor a suffix of a process's name ever matches.
bool ProcessNameMatches(const ProcessEntry& entry, const AnsiString& name);

// A snapshot of the running processes (exited but unreaped ones are left out). Processes that
// vanish while it is taken are skipped.
class ProcessList {
public:
    ProcessList() { Refresh(); }
    void Refresh();
    const std::vector<ProcessEntry>& Entries() const { return entries_; }
    std::vector<ProcessEntry> Find(const AnsiString& name) const;

    // One process, or nothing when it does not exist (or has exited).
    static std::optional<ProcessEntry> Read(pid_t pid);

private:
    std::vector<ProcessEntry> entries_;
};

std::vector<ProcessEntry> FindProcesses(const AnsiString& name);
bool IsProcessRunning(const AnsiString& name);

}  // namespace win

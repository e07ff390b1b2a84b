#include "platform/win/ProcessList.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace win {
namespace {

constexpr size_t kCommMax = 15;  // TASK_COMM_LEN - 1

// procfs files report size 0, so read until end of file.
bool ReadWhole(const AnsiString& path, AnsiString& out)
{
    out.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, size_t(n));
        } else if (n == 0 || errno != EINTR) {
            close(fd);
            return n == 0;
        }
    }
}

AnsiString BaseName(const AnsiString& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(const AnsiString& a, const AnsiString& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The value of "Key:\t..." in /proc/pid/status, without leading blanks.
AnsiString StatusField(const AnsiString& status, const AnsiString& key)
{
    const AnsiString tag = key + ":";
    for (size_t pos = 0; pos < status.size();) {
        size_t end = status.find('\n', pos);
        if (end == AnsiString::npos) end = status.size();
        if (status.compare(pos, tag.size(), tag) == 0) {
            const size_t v = status.find_first_not_of(" \t", pos + tag.size());
            return v < end ? status.substr(v, end - v) : AnsiString();
        }
        pos = end + 1;
    }
    return {};
}

}  // namespace

bool ProcessNameMatches(const ProcessEntry& entry, const AnsiString& name)
{
    if (name.empty()) return false;
    if (EqualNoCase(name, entry.exeName) || EqualNoCase(name, entry.argv0Name)) return true;
    if (!EqualNoCase(name, entry.comm)) return false;
    if (entry.comm.size() < kCommMax) return true;
    // A full-length comm may be the head of a longer executable name; then the name asked for is
    // only a prefix of the process's name.
    for (const AnsiString* full : {&entry.exeName, &entry.argv0Name})
        if (full->size() > kCommMax && EqualNoCase(full->substr(0, kCommMax), entry.comm))
            return false;
    return true;
}

std::optional<ProcessEntry> ProcessList::Read(pid_t pid)
{
    const AnsiString dir = "/proc/" + std::to_string(pid) + "/";
    AnsiString status;
    if (!ReadWhole(dir + "status", status)) return std::nullopt;
    const AnsiString state = StatusField(status, "State");
    if (state.empty() || state[0] == 'Z' || state[0] == 'X') return std::nullopt;

    ProcessEntry e;
    e.pid = pid;
    e.threads = std::atoi(StatusField(status, "Threads").c_str());
    if (ReadWhole(dir + "comm", e.comm) && !e.comm.empty() && e.comm.back() == '\n')
        e.comm.pop_back();

    AnsiString cmdline;
    if (ReadWhole(dir + "cmdline", cmdline)) e.argv0Name = BaseName(cmdline.c_str());

    char target[PATH_MAX];
    const ssize_t n = readlink((dir + "exe").c_str(), target, sizeof target);
    if (n > 0 && size_t(n) < sizeof target) {
        AnsiString exe(target, size_t(n));
        // A running program whose file was replaced (an update) is still that program.
        const AnsiString deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.ends_with(deleted))
            exe.resize(exe.size() - deleted.size());
        e.exeName = BaseName(exe);
    } else {
        e.exeName = e.argv0Name;  // another user's process: exe is not ours to read
    }
    return e;
}

void ProcessList::Refresh()
{
    entries_.clear();
    std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc) return;
    while (const dirent* d = readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(d->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        if (auto e = Read(pid_t(pid))) entries_.push_back(std::move(*e));
    }
}

std::vector<ProcessEntry> ProcessList::Find(const AnsiString& name) const
{
    std::vector<ProcessEntry> found;
    for (const ProcessEntry& e : entries_)
        if (ProcessNameMatches(e, name)) found.push_back(e);
    return found;
}

std::vector<ProcessEntry> FindProcesses(const AnsiString& name) { return ProcessList().Find(name); }

bool IsProcessRunning(const AnsiString& name) { return !FindProcesses(name).empty(); }

}  // namespace win

#include "core/AppControl.h"

#include "platform/rtl/Clock.h"
#include "platform/win/InstanceGuard.h"
#include "platform/win/ProcessList.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>

namespace {

std::string processTag;

// Whether the process's environment holds exactly "name=value".
bool EnvironmentHolds(pid_t pid, const std::string& assignment)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    if (!in) return false;
    const std::string env((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start < env.size()) {
        size_t end = env.find('\0', start);
        if (end == std::string::npos) end = env.size();
        if (env.compare(start, end - start, assignment) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

CAppControl::CAppControl(const AnsiString& appName) : AppName(appName), CreatedAt(Now())
{
    try {
        auto guard = std::make_unique<win::InstanceGuard>(appName);
        AlreadyRunning = !guard->Acquire();
        MutexHandle = std::move(guard);
    } catch (const std::exception& e) {
        // A lock that cannot be taken (no permission, no folder) cannot tell whether another
        // instance runs: count it as running, as a failed wait on the mutex does, rather than
        // let a second program drive the same soft PLC.
        std::fprintf(stderr, "halbreck: single-instance lock not available: %s\n", e.what());
        MutexHandle.reset();
        AlreadyRunning = true;
        LockError = e.what();
    }
}

CAppControl::~CAppControl()
{
    if (MutexHandle) MutexHandle->Release();
    MutexHandle.reset();
}

void CAppControl::SetProcessTag(const std::string& assignment) { processTag = assignment; }

bool CAppControl::IsProcessRunning(const AnsiString& exeFileName)
{
    const std::vector<win::ProcessEntry> found = win::FindProcesses(exeFileName);
    if (processTag.empty()) return !found.empty();
    for (const win::ProcessEntry& e : found)
        if (EnvironmentHolds(e.pid, processTag)) return true;
    return false;
}

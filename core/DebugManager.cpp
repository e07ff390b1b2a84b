#include "core/DebugManager.h"

#include <mutex>

namespace {

// Serialises the creation and release of the one manager across threads.
std::mutex g_mutex;
CDebugManager* g_instance = nullptr;

}  // namespace

CDebugManager* CDebugManager::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_instance) g_instance = new CDebugManager;
    return g_instance;
}

void CDebugManager::ReleaseInstance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    delete g_instance;
    g_instance = nullptr;
}

void CDebugManager::AddDebugger(AnsiString name, IDebugger* debugger)
{
    debuggers_.Add(std::move(name), debugger);
}

IDebugger* CDebugManager::GetDebugger(AnsiString name) const
{
    try {
        return debuggers_.GetData(std::move(name));
    } catch (const EException&) {
        return nullptr;
    }
}

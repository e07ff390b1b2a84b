#pragma once
#include "core/DataMap.h"
#include "core/Debugger.h"
#include "platform/rtl/Types.h"

// The process-wide registry of log sinks by name ("MACHINEREPORT"). It holds plain pointers: a
// sink is deleted only after everything that fetched it has stopped logging. Registration and
// look-up take no lock; the system registers and looks up on the GUI thread.
class CDebugManager {
public:
    // The one manager, created on first use.
    static CDebugManager* GetInstance();
    // Deletes the manager; a later GetInstance starts an empty one.
    static void ReleaseInstance();

    // A name already registered raises code 7; a name of blanks only is ignored.
    void AddDebugger(AnsiString name, IDebugger* debugger);
    // Null when the name is not registered (the failed look-up still leaves its log line).
    IDebugger* GetDebugger(AnsiString name) const;

private:
    CDebugManager() = default;
    ~CDebugManager() = default;
    CDebugManager(const CDebugManager&) = delete;
    CDebugManager& operator=(const CDebugManager&) = delete;

    TDataMap<IDebugger*> debuggers_;
};

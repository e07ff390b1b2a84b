// The module setup's owners made by the program while the module setup, module timer and main
// windows that hold them in the design are shells. The PLC link is given a host that answers the
// module-timer switch alone; every other answer stays the link's default, as it was without a
// host, until the main window gives the link its own (with the settings behind it).
#include "app/ModuleSetupBinding.h"

#include "app/MainForm.h"
#include "lifespan/CounterLifeSpan.h"
#include "links/tester/HandOver.h"
#include "platform/registry/Registry.h"
#include "plc/PCPLC.h"
#include "plc/PLCLinkHost.h"
#include "plc/PLCUserSettings.h"
#include "ui/manual/ModuleTimer.h"

#include <memory>

namespace {

class TModuleTimerLinkHost : public IPLCLinkHost {
public:
    bool ReadCycleTimesFromModuleTimers() const override { return ReadCycleTimesFromDB98(); }
};

// Never destroyed before the process ends: the worker thread and the link may ask until the
// main window has stopped them.
std::unique_ptr<CModuleTimer>& Timer()
{
    static auto* timer = new std::unique_ptr<CModuleTimer>();
    return *timer;
}

std::unique_ptr<CCounterLifeSpan>& Lifespan()
{
    static auto* store = new std::unique_ptr<CCounterLifeSpan>();
    return *store;
}

TModuleTimerLinkHost& LinkHost()
{
    static auto* host = new TModuleTimerLinkHost();
    return *host;
}

constexpr const char* kModulesKey = "Software\\Kavron\\Modules";
// DB52's tape pocket index signal, DBX159.6.
constexpr int kPocketIndexGroup = 9;
constexpr uint8_t kPocketIndexMask = 64;

// A module switch of the modules key, written with false when missing; false when the key
// cannot be opened or holds another type.
bool ModuleSwitch(const char* name)
{
    try {
        TRegistry reg;
        if (!reg.OpenKey(kModulesKey, true)) return false;
        if (reg.ValueExists(name)) return reg.ReadBool(name);
        reg.WriteBool(name, false);
    } catch (const std::exception&) {
    }
    return false;
}

}  // namespace

void HandTapeSwitchesTo(tManageXmtTestResultWtPLC& thread, CPLCUserSettings& db52)
{
    const bool pocketIndex = ModuleSwitch("ActivateTapePocketIndexSignal");
    const bool tapeLog = ModuleSwitch("ActivateTapeLogFeature");
    thread.ActivateTapePocketIndexSignal = pocketIndex;
    db52.SetHandshakeBit(kPocketIndexGroup, kPocketIndexMask, pocketIndex);
    db52.WriteUserSettings();
    thread.ActivateTapeLogFeature = tapeLog;
}

void MakeModuleSetupOwners()
{
    if (!Timer()) Timer() = std::make_unique<CModuleTimer>();
    if (!Lifespan()) Lifespan() = std::make_unique<CCounterLifeSpan>();
    if (frmMainForm && frmMainForm->PCPLC) frmMainForm->PCPLC->SetHost(&LinkHost());
}

CModuleTimer* ProgramModuleTimer() { return Timer().get(); }
CCounterLifeSpan* ProgramLifespanCounters() { return Lifespan().get(); }

bool ReadCycleTimesFromDB98()
{
    const CModuleTimer* timer = ProgramModuleTimer();
    return timer && timer->ActivateReadMcCycleTestTime;
}

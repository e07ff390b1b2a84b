// The module setup's owners made by the program while the module setup, module timer and main
// windows that hold them in the design are shells. The PLC link is given a host that answers the
// module-timer switch alone; every other answer stays the link's default, as it was without a
// host, until the main window gives the link its own (with the settings behind it).
#include "app/ModuleSetupBinding.h"

#include "app/MainForm.h"
#include "plc/PCPLC.h"
#include "plc/PLCLinkHost.h"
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

TModuleTimerLinkHost& LinkHost()
{
    static auto* host = new TModuleTimerLinkHost();
    return *host;
}

}  // namespace

void MakeModuleSetupOwners()
{
    if (!Timer()) Timer() = std::make_unique<CModuleTimer>();
    if (frmMainForm && frmMainForm->PCPLC) frmMainForm->PCPLC->SetHost(&LinkHost());
}

CModuleTimer* ProgramModuleTimer() { return Timer().get(); }

bool ReadCycleTimesFromDB98()
{
    const CModuleTimer* timer = ProgramModuleTimer();
    return timer && timer->ActivateReadMcCycleTestTime;
}

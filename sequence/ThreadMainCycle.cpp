// The primary program's machine cycle; the variant program's is its own copy of this file.
#include "sequence/ThreadMain.h"

#include "model/CFTVarianceCount.h"
#include "model/HandlerBinSorter.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"

// What the cycle reads of the GUI thread's switches, taken in one synchronised call so that a
// switch an operator flips meanwhile is seen whole, at the start of a cycle.
struct TThreadMain::Switches {
    bool debug = false;
    bool cft = false;
    bool handlerBins = false;
    bool hybSpecial = false;
    bool detape = false;
    bool unitId = false;
    int machineType = 0;
};

TThreadMain::Switches TThreadMain::ReadSwitches()
{
    Switches s;
    Sync([&] {
        s.debug = Flag(host_.DebugMode);
        s.cft = host_.VarianceCount && host_.VarianceCount->ActivateCFT;
        s.handlerBins = host_.HandlerBinSorter && host_.HandlerBinSorter->Activated;
        s.hybSpecial = host_.PLCHYBDB && host_.PLCHYBDB->ActivateHYBSpecialMapping;
        s.detape = Flag(host_.DetapeActivated);
        s.unitId = Flag(host_.UnitIdActivated);
        s.machineType = MachineType();
    });
    return s;
}

void TThreadMain::RunCycle()
{
    TPCPLC& link = *host_.PCPLC;
    ++cycles_;
    const Switches sw = ReadSwitches();
    const bool failed = link.ExchangeHandshake() != 0;
    if (sw.debug) DebugPass(sw);
    if (failed) {
        LinkLost();
        SendUpdateBinNo();
        DrainErrors();
        return;
    }
    if (!PlcAlive([this] { StepPrerunWatcher(); })) return;

    const bool stopped = link.MachineStopped;
    ShowMachineState(stopped);
    if (stopped) {
        SendUpdateBinNo();
    } else {
        Sync([this] { RefreshModuleTimers(); });
        Sync([this] { ColourModuleTimers(); });
        Sync([this] { CheckTapeReelColours(); });
    }
    StepUnitIdLatch(stopped, sw.unitId, true);

    ErrorHandshake();

    if (sw.cft) {
        variance_.Read([&](void* b) { return link.ReadVarianceCounters(b); });
        visionRetest_.Read([&](void* b) { return link.ReadVisionRetestCounters(b); });
    }
    if (sw.detape) Sync([this] { RefreshDetapeQuantities(); });
    Sync([this] { display_.chkQtyUpdated = true; });

    if (sw.cft) DispatchVariance();
    const bool counted = DispatchSortBinGroups(sw.machineType);
    if (sw.handlerBins && ReadHandlerBinBlock(false)) HandHandlerBins();

    // A failed read of the counters keeps the change bits for the next cycle: the soft PLC has
    // already let go of them, and dropping them would leave the bins behind until their next unit.
    if (counted)
        for (auto& events : link.PlcEvents) events = 0;
    FinishCycle();
}

void TThreadMain::DebugPass(const Switches& sw)
{
    if (sw.handlerBins) DispatchHandlerBinCounters();
    if (sw.hybSpecial) {
        Sync([this] {
            if (host_.RefreshPLCCounterLabels) host_.RefreshPLCCounterLabels();
        });
        Sync([this] { CheckYieldAlert(); });
        Sync([this] {
            if (host_.RefreshHighYieldBinResultMapping) host_.RefreshHighYieldBinResultMapping();
        });
    }
    DispatchSortBinCounters(sw.machineType);
}

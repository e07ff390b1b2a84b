#pragma once
#include <functional>

class CStringTable;
class TPCPLC;

// The soft PLC's first initialisation, which both programs' master timers run ten ticks after the
// main window's last paint: the station flags from the module setup into the PLC link and the
// manual mode window, then, once the PLC is alive, the clear-error command, the station
// activation and the machine data setup's tape settings, bin limit and tube bins. An empty step
// is skipped.
struct TPlcInitSteps {
    std::function<void()> ApplyTestStationFlags, ApplyModuleFlags;
    std::function<void()> UpdateTestStationControls, UpdateModuleControls;
    std::function<bool()> SendAllTapeSettings, SendBinLimit, SendTubeBinNumbers;
};

// One tick: the countdown above 1 counts down; at 1 it ends and, while the initialisation is
// pending, the steps run. A PLC that is not alive gets "There is no link between PC and PLC" and
// the initialisation stays pending for the next paint. A tick inside the box (the timer ticks in
// modal boxes) does nothing.
void TickPlcInitialisation(int& countdown, bool& pending, TPCPLC& link,
                           const CStringTable& messages, const TPlcInitSteps& steps);

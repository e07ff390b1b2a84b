#pragma once
#include <functional>

class CStringTable;
class TPCPLC;

// The soft PLC's first initialisation, which both programs' master timers run ten ticks after the
// main window's last paint: the station flags from the module setup into the PLC link and the
// manual mode window, then, once the PLC is alive, the clear-error command, the station
// activation, the machine data setup's tape settings, bin limit and tube bins and the words the
// model's start still owes. An empty step
// is skipped.
struct TPlcInitSteps {
    std::function<void()> ApplyTestStationFlags, ApplyModuleFlags;
    std::function<void()> UpdateTestStationControls, UpdateModuleControls;
    std::function<bool()> SendAllTapeSettings, SendBinLimit, SendTubeBinNumbers;
    // Words the model's start could not give a soft PLC whose link was down (the primary's
    // handler bins, the blocks' start-up transfers); true once given.
    std::function<bool()> SendOwedModelWords;
    // A new soft PLC image met after the initialisation was taken: the model's words it gave the
    // image before are owed to the new one (made by SendOwedModelWords).
    std::function<void()> OweModelWordsAgain;
};

// What of the initialisation is still owed between ticks.
struct TPlcInitProgress {
    bool armed = false;      // the countdown ended: the sends wait for the link
    bool told = false;       // the operator has been told that there is no link
    unsigned owed = ~0u;     // the sends not taken yet, one bit each
    bool restarted = false;  // owed to a soft PLC started again since it took them all
    // The soft PLC image (its generation) every send was taken by; 0 before.
    unsigned long long sentTo = 0;
    // The image the model's start gave its words to (the one the first tick met), until sentTo.
    unsigned long long modelImage = 0;
    bool ticked = false;
};

// One tick: the countdown above 1 counts down; at 1 it ends, the station flags are applied and,
// while the initialisation is pending, the sends wait for a PLC that is alive: one whole exchange
// with the soft PLC made and its life word moving (a link reset marks the word moved without any
// exchange). Each tick while it waits looks again; the operator is told "There is no link between
// PC and PLC" once. A send the PLC refused (its own box shown) is owed and made again at the next
// paint's countdown or once the link has been lost and is back; the initialisation is done when
// every send was taken. A soft PLC restarted since (a new image) has lost every value sent, so the
// sends are all made again to it, with no box while its link comes up and without waiting for a
// paint's countdown. A tick inside a box (the timer ticks in modal boxes) does nothing.
void TickPlcInitialisation(int& countdown, bool& pending, TPlcInitProgress& progress, TPCPLC& link,
                           const CStringTable& messages, const TPlcInitSteps& steps);

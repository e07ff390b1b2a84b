#include "ui/main/PlcInitialisation.h"

#include "core/StringTable.h"
#include "platform/vcl/Dialogs.h"
#include "platform/plc32/Plc32.h"
#include "plc/PCPLC.h"

#include <iterator>

namespace {

bool g_busy = false;

void Call(const std::function<void()>& f)
{
    if (f) f();
}

}  // namespace

void TickPlcInitialisation(int& countdown, bool& pending, TPlcInitProgress& progress, TPCPLC& link,
                           const CStringTable& messages, const TPlcInitSteps& steps)
{
    const bool counting = countdown > 1;
    if (counting) --countdown;
    const bool ended = !counting && countdown == 1;
    if (!counting) countdown = 0;
    if (g_busy) return;
    const unsigned long long image = ::ImageGeneration();
    // The model's start gave its words to the image of the first tick (it ran just before),
    // or to none while no soft PLC runs, and owes them then.
    if (!progress.ticked) progress.modelImage = image;
    progress.ticked = true;
    const unsigned long long took = progress.sentTo ? progress.sentTo : progress.modelImage;
    if (took && image && image != took) {
        // The soft PLC was started again after it took sends (or the model's start-up words,
        // before the initialisation's own): its blocks are new, and every value is owed to it
        // again.
        pending = true;
        progress.owed = ~0u;
        progress.armed = true;
        progress.told = true;  // the link's own status tells of the restart
        // Only an initialisation already made has applied the station flags its sends need.
        progress.restarted = progress.sentTo != 0;
        progress.sentTo = 0;
        progress.modelImage = 0;
        Call(steps.OweModelWordsAgain);
    }
    // A paint's countdown holds the initialisation back; what a restarted soft PLC is owed does
    // not wait for it, since a window that paints at every tick would hold it for ever.
    if (!pending || (counting && !progress.restarted)) return;
    g_busy = true;
    if (ended) {
        Call(steps.ApplyTestStationFlags);
        Call(steps.ApplyModuleFlags);
        Call(steps.UpdateTestStationControls);
        Call(steps.UpdateModuleControls);
        // A paint's countdown makes every send still owed again.
        progress.armed = true;
    }
    if (link.LinkLost() && progress.owed != ~0u) progress.armed = true;  // tried again once back
    const bool alive = link.GoodExchanges.load() > 0 && !link.LinkLost() && link.ActivityChanged;
    if (progress.armed && alive) {
        progress.armed = false;
        // Each send reports its own failure; a refused one is owed.
        const std::function<bool()> sends[] = {
            [&] { return link.SendClearErrorCommand(); },
            [&] { return link.SendStationActivation(); },
            steps.SendAllTapeSettings,
            steps.SendBinLimit,
            steps.SendTubeBinNumbers,
            steps.SendOwedModelWords,
        };
        for (unsigned n = 0; n < std::size(sends); ++n) {
            const unsigned bit = 1u << n;
            if ((progress.owed & bit) && (!sends[n] || sends[n]())) progress.owed &= ~bit;
        }
        // Sent to the image that answered before the sends, unless it was restarted meanwhile.
        progress.sentTo = image == ::ImageGeneration() ? image : ~0ull;
        if ((progress.owed & ((1u << std::size(sends)) - 1)) == 0) {
            pending = false;
            const unsigned long long sentTo = progress.sentTo;
            progress = TPlcInitProgress{};
            progress.sentTo = sentTo;
            progress.ticked = true;
        }
    } else if (progress.armed && !progress.told) {
        progress.told = true;
        vcl::Dialogs::MessageBox(messages.GetMsgNoPCPLCLink(), "PC<>PLC Link Error", vcl::MB_OK);
    }
    g_busy = false;
}

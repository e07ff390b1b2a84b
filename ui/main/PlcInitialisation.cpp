#include "ui/main/PlcInitialisation.h"

#include "core/StringTable.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"

namespace {

bool g_busy = false;

void Call(const std::function<void()>& f)
{
    if (f) f();
}

}  // namespace

void TickPlcInitialisation(int& countdown, bool& pending, TPCPLC& link,
                           const CStringTable& messages, const TPlcInitSteps& steps)
{
    if (countdown > 1) {
        --countdown;
        return;
    }
    if (countdown != 1) return;
    countdown = 0;
    if (!pending || g_busy) return;
    g_busy = true;
    Call(steps.ApplyTestStationFlags);
    Call(steps.ApplyModuleFlags);
    Call(steps.UpdateTestStationControls);
    Call(steps.UpdateModuleControls);
    if (link.ActivityChanged) {
        // Each command reports its own failure; the initialisation counts as done either way.
        link.SendClearErrorCommand();
        link.SendStationActivation();
        if (steps.SendAllTapeSettings) steps.SendAllTapeSettings();
        if (steps.SendBinLimit) steps.SendBinLimit();
        if (steps.SendTubeBinNumbers) steps.SendTubeBinNumbers();
        pending = false;
    } else {
        vcl::Dialogs::MessageBox(messages.GetMsgNoPCPLCLink(), "PC<>PLC Link Error", vcl::MB_OK);
    }
    g_busy = false;
}

// The system setup's detape, vision, temperature, SECS/GEM and machine structure pages bound to
// the forms that own those links and objects.
#include "app/SystemSetupBinding.h"
#include "links/scan/DetapeForm.h"
#include "links/vision/Vision.h"
#include "machinelog/MachineDatalogForm.h"
#include "secsgem/SecsGemForm.h"
#include "temperature/TemperatureLogForm.h"
#include "ui/setup/SystemSetupForm.h"

// Fills the device hooks with lambdas that capture nothing and read the global form pointers at
// each call, so a form made after this binding is still found; a lookup without its form gives
// null.
void BindSystemSetupDevices(TSystemSetupFormLinks& l)
{
    l.DetapeScanner = [](int n) -> TCommDetapeScanner* {
        // Scanners count from 1 but are stored from 0: n = 3 reads element 2, while 0 or 4 gives
        // null before the array is indexed. The form keeps ownership.
        return frmDetape && n >= 1 && n <= 3 ? frmDetape->DetapeScanner[size_t(n - 1)].get()
                                             : nullptr;
    };
    l.SecsGemLink = []() -> TSecsGemTHDataClientTCPIP* {
        return frmSECSGEM ? frmSECSGEM->Client() : nullptr;
    };
    l.VisionLink = []() -> TVisionTCPIP* { return frmVision ? frmVision->VisionTCPIP() : nullptr; };
    l.TempController = []() -> TShinkoCommTC* {
        return frmTemperatureLog ? frmTemperatureLog->ShinkoTempCtrl : nullptr;
    };
    l.SendTemperatureLimits = [] {
        // Without the form this does nothing, and no return value tells the caller.
        if (frmTemperatureLog) frmTemperatureLog->SendActivatedLimitsAndSetValues();
    };
    l.MachineDatalog = [](int table) -> CMachineDatalog* {
        return frmMachineDatalog ? frmMachineDatalog->Drive(table) : nullptr;
    };
}

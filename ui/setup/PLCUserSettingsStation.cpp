// The PLC user settings window's links in this program: the main window's blocks, login and
// machine state through the station's services, looked up at each call (the window is made
// before the main window's blocks, and tests give the station a main window of their own).
#include "ui/setup/PLCUserSettings.h"

#include "core/GlobalVariable.h"
#include "plc/PCPLC.h"
#include "reports/MachineData.h"
#include "station/Station.h"
#include "ui/setup/SetupLinks.h"

TPLCUserSettingsLinks PLCUserSettingsDefaultLinks()
{
    TPLCUserSettingsLinks l;
    l.UserSettings = []() -> CPLCUserSettings* {
        return StationMain() ? StationMain()->PLCUserSettings.get() : nullptr;
    };
    l.ReadDB53 = []() -> CPLCReadDB53* {
        return StationMain() ? StationMain()->PLCReadDB53.get() : nullptr;
    };
    l.HYBDB = []() -> CPLCHYBDB* {
        return StationMain() ? StationMain()->PLCHYBDB.get() : nullptr;
    };
    l.AccessLevel = [] {
        const TGlobalVariable* g = StationMain() ? StationMain()->GlobalVar.get() : nullptr;
        return g && g->PasswordOk ? int(g->AccessLevel) : 0;
    };
    l.MachineStopped = [] {
        return StationMain() && StationMain()->PCPLC && StationMain()->PCPLC->MachineStopped.load();
    };
    l.StaffID = [] { return StationMain() ? StationMain()->StaffIDText() : AnsiString(); };
    l.OperatorName = [] { return StationMain() ? StationMain()->OperatorText() : AnsiString(); };
    l.CheckStillAllowed = setup::CheckStillAllowed;
    l.SetGoodBinRangeFrom = [](std::uint16_t bin) {
        if (CMachineData* md = CMachineData::Existing()) md->SetGoodBinRangeFrom(bin);
    };
    return l;
}

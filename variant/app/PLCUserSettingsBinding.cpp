// The PLC user settings window (the primary's, "&User PLC Settings") bound to the variant
// program. Every hook looks the main window up at the call.
#include "app/PLCUserSettingsBinding.h"

#include "app/MainForm.h"
#include "core/GlobalVariable.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "ui/setup/PLCUserSettings.h"

void BindPLCUserSettings()
{
    if (!frmPLCUserSettings) return;
    TPLCUserSettingsLinks& l = frmPLCUserSettings->Links;
    l.UserSettings = []() -> CPLCUserSettings* {
        return frmMainForm ? frmMainForm->PLCUserSettings.get() : nullptr;
    };
    l.ReadDB53 = []() -> CPLCReadDB53* {
        return frmMainForm ? frmMainForm->PLCReadDB53.get() : nullptr;
    };
    l.HYBDB = []() -> CPLCHYBDB* { return frmMainForm ? frmMainForm->PLCHYBDB.get() : nullptr; };
    l.AccessLevel = [] {
        const TGlobalVariable* g = ProgramSettings();
        return g && g->PasswordOk ? int(g->AccessLevel) : 0;
    };
    l.MachineStopped = [] {
        return frmMainForm && frmMainForm->PCPLC && frmMainForm->PCPLC->MachineStopped.load();
    };
    // The user must still hold the gate's level (the PLC user settings' set-limit level) at Change.
    l.CheckStillAllowed = [](const vcl::TForm& form) {
        const TGlobalVariable* g = ProgramSettings();
        const CPLCUserSettings* us = frmMainForm ? frmMainForm->PLCUserSettings.get() : nullptr;
        const int level = us ? us->SetLimitPasswordLevel : 9;
        if (g && g->PasswordOk && int(g->AccessLevel) >= level) return true;
        vcl::Dialogs::MessageBox(
            "Master password is not valid !\nYour access level no longer "
            "allows this setting: nothing is saved.",
            form.Caption(), vcl::MB_OK | vcl::MB_ICONWARNING);
        return false;
    };
    l.StaffID = [] {
        const TGlobalVariable* g = ProgramSettings();
        return g ? g->StaffID : AnsiString();
    };
    l.OperatorName = [] { return StationOperator(); };
}

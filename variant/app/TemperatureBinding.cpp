#include "app/TemperatureBinding.h"

#include "app/MainForm.h"
#include "core/GlobalVariable.h"
#include "platform/vcl/Dialogs.h"
#include "temperature/TemperatureLogForm.h"

void BindTemperatureLog()
{
    TfrmTemperatureLog::Wiring().Globals = [] {
        return frmMainForm ? frmMainForm->GlobalVariable.get() : nullptr;
    };
}

void OpenTemperatureControllers()
{
    if (!frmTemperatureLog || !frmTemperatureLog->ShinkoTempCtrl->Activate) return;
    if (!frmTemperatureLog->OpenControllerPort())
        vcl::Dialogs::MessageBox("Com port cannot open !",
                                 "Shinko Temperature Controller - Com Port",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
}

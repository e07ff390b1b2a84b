/*
 * Connects the temperature log and hourly statistics windows to the program through callbacks that
 * find their target when called, and opens the temperature controllers' port.
 */
#include "app/TemperatureBinding.h"

#include "app/MainForm.h"
#include "core/GlobalVariable.h"
#include "machinelog/HourlyStatsForm.h"
#include "platform/vcl/Dialogs.h"
#include "reports/MachineData.h"
#include "temperature/TemperatureLogForm.h"

void BindTemperatureLog() { TfrmTemperatureLog::Wiring().Globals = ProgramSettings; }

void BindHourlyStats()
{
    // The window reads the machine data's own table, which the end of a lot clears.
    TfrmHourlyStats::Wiring().MachineData = []() -> IHourlyOutput* {
        return CMachineData::Existing();
    };
    // Index 1 needs at least two panels; with fewer, or without a main window, the text is
    // dropped.
    TfrmHourlyStats::Wiring().SetStatusPanel1 = [](const AnsiString& text) {
        if (frmMainForm && frmMainForm->barMainStatusBar->Panels()->Count() > 1)
            frmMainForm->barMainStatusBar->Panels()->Items(1)->setText(text);
    };
}

void OpenTemperatureControllers()
{
    // A missing form or a link that is off ends the step silently, without the box.
    if (!frmTemperatureLog || !frmTemperatureLog->ShinkoTempCtrl->Activate) return;
    if (!frmTemperatureLog->OpenControllerPort())
        vcl::Dialogs::MessageBox("Com port cannot open !",
                                 "Shinko Temperature Controller - Com Port",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
}

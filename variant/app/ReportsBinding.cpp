#include "app/ReportsBinding.h"

#include "app/MainForm.h"
#include "core/DebugManager.h"
#include "core/Exception.h"
#include "core/LogStrings.h"
#include "platform/rtl/StringList.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/MachineStats.h"

void MakeMachineData(TfrmMainForm& form)
{
    form.ReportLogLines = std::make_unique<TStringList>();
    form.ReportLogSink = std::make_unique<CLogStrings>(form.ReportLogLines.get());
    try {
        CDebugManager::GetInstance()->AddDebugger("MACHINEREPORT", form.ReportLogSink.get());
    } catch (const EException&) {
        // Registered already: the machine data logs through the first sink.
    }
    try {
        CMachineData* md = CMachineData::GetInstance();
        md->SetReportTemplate("Template\\LotReportTemplate.txt");
        md->ReportFolder = "MachineReport";
        md->SetDebugger("MACHINEREPORT");
    } catch (const EException&) {
        // Its application-log line says why; the rest of the program runs without statistics.
    }
}

void ReleaseMachineData(TfrmMainForm& form)
{
    if (CMachineData* md = CMachineData::Existing()) md->SetDebugger("");
    CMachineData::ReleaseInstance();  // saves every value
    CMachineErrorLog::ReleaseInstance();
    // The sink goes after the manager that points at it.
    CDebugManager::ReleaseInstance();
    form.ReportLogSink.reset();
    form.ReportLogLines.reset();
}

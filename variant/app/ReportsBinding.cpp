/*
 * Sets up the machine data and report parser on the main window and takes them down again.
 * MakeMachineData prepares the log sink first, then the statistics, and makes the parser last,
 * even when the statistics failed with an EException. The parser gets its values through callbacks
 * that read the window's labels, settings and PLC link. Several of these objects hold bare
 * pointers to one another, so the release runs from the user to the used.
 */
#include "app/ReportsBinding.h"

#include "app/MainForm.h"
#include "core/DebugManager.h"
#include "core/Exception.h"
#include "core/LogStrings.h"
#include "platform/rtl/StringList.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/MachineStats.h"
#include "reports/ReportParser.h"
#include "reports/ReportVariableLists.h"
#include "core/GlobalVariable.h"
#include "plc/PCPLC.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"

void MakeMachineData(TfrmMainForm& form)
{
    // The sink is given a bare pointer to these lines, so they are made first and, in
    // ReleaseMachineData, freed last.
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
        // The handler captures nothing and looks the machine data up at each call, so a counter
        // read after the release finds none and does nothing.
        if (form.PCPLC)
            form.PCPLC->OnYieldCountersRead = [] {
                if (CMachineData* m = CMachineData::Existing()) m->NoteStatsCounters();
            };
    } catch (const EException&) {
        // Its application-log line says why; the rest of the program runs without statistics.
    }
    MakeReportParser(form);
}

void MakeReportParser(TfrmMainForm& form)
{
    TfrmMainForm* f = &form;
    const auto caption = [](const vcl::TLabel* label) {
        return label ? label->Caption() : AnsiString();
    };
    // Each source reads the window when it is called, not now; a missing label, settings object or
    // PLC link gives an empty text or 0.
    CReportVariableLists::Sources s;
    s.LotNo = [f, caption] { return caption(f->txtLotNo); };
    s.TimeStamp = [f, caption] { return caption(f->txtTimeStamp); };
    s.Product = [f, caption] { return caption(f->txtProduct); };
    s.ShiftID = [f] { return f->GlobalVariable ? f->GlobalVariable->ShiftID : AnsiString(); };
    s.OperatorID = [f] { return f->GlobalVariable ? f->GlobalVariable->OperatorID : AnsiString(); };
    s.LotInputQty = [f] {
        return f->GlobalVariable ? f->GlobalVariable->LotInputQuantity : AnsiString();
    };
    s.UPHPanel = [f] {
        vcl::TStatusPanel* p =
            f->barMainStatusBar ? f->barMainStatusBar->Panels()->Items(2) : nullptr;
        return p ? p->Text() : AnsiString();
    };
    s.TotalOutput = [f] { return f->PCPLC ? f->PCPLC->TotalCount : 0; };
    // On a repeated call the old parser must go before its variables are replaced, since it holds
    // a bare pointer to them.
    form.ReportParser.reset();
    form.ReportVariables = std::make_unique<CReportVariableLists>(std::move(s));
    form.ReportParser = std::make_unique<CReportParser>(form.ReportVariables.get(),
                                                        static_cast<TStringList*>(nullptr));
}

void ReleaseMachineData(TfrmMainForm& form)
{
    // The parser goes before the variables it asks.
    form.ReportParser.reset();
    form.ReportVariables.reset();
    if (CMachineData* md = CMachineData::Existing()) md->SetDebugger("");
    CMachineData::ReleaseInstance();  // saves every value
    CMachineErrorLog::ReleaseInstance();
    // The sink goes after the manager that points at it.
    CDebugManager::ReleaseInstance();
    form.ReportLogSink.reset();
    form.ReportLogLines.reset();
}

std::vector<AnsiString> TfrmMainForm::ParseReportTemplate(const std::vector<AnsiString>& lines)
{
    // Without a parser the template lines come back unchanged.
    if (!ReportParser) return lines;
    TStringList in, out;
    for (const AnsiString& line : lines) in.Add(line);
    ReportParser->ParseTemplate(&in, &out);
    std::vector<AnsiString> parsed;
    for (int i = 0; i < out.Count(); ++i) parsed.push_back(out.Strings(i));
    return parsed;
}

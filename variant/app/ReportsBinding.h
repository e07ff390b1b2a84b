#pragma once

class TfrmMainForm;

// The variant program's machine data: made by the main window's creation with its lot report
// template, report folder and "MACHINEREPORT" log sink, released at the window's destruction
// (which saves every value). A store that cannot be read leaves the statistics out.
void MakeMachineData(TfrmMainForm& form);
void ReleaseMachineData(TfrmMainForm& form);
// The window's report parser over its lot fields, status bar, settings and PLC link (made with
// the machine data).
void MakeReportParser(TfrmMainForm& form);

// Unbound: TfrmMachineStats::Links::PurgeDaysText, the host file link's auto-purge box, waits
// for the variant's host file link window (a shell today); until then the end-lot purge takes
// its 30 days. The end-lot flows that call the purge and the machine data's lot start and end
// are the variant lot window's (issue 67); the error window's OnPlcError and
// GetColletOrClamperNo calls are the variant error window's (issue 67).

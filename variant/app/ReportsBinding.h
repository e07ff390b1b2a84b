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

// The statistics window's purge days (the host file link's auto-purge box) are bound in
// app/HostLinkBinding.cpp; the end-lot purge and the machine data's lot end in
// app/EndLotBinding.cpp, its lot start in app/StartLotBinding.cpp; the error window's OnPlcError
// and GetColletOrClamperNo calls in app/ErrorMsgLinksBinding.cpp.

#pragma once

class CQuelmMaster;
struct TTesterFormLinks;

// What the variant's tester form reaches of the program, set before the forms are made: the
// main window's blocks, PLC link and settings, the hooks of the links it makes (the hand-over
// thread's, the QM host links'). The form then makes everything it owns as it is created.
void BindTesterForm();
// After the forms: the flexible bin viewer is given the form's sorter and bin assignment, and a
// guard is made so that at the application's shut-down, before the later forms go, the worker and
// hand-over threads are stopped and the QM host links are disconnected (none of their events then
// reaches a window already gone); the tester form frees them in its FormDestroy.
void FinishTesterForm();
// The links BindTesterForm gives the form (the start-up census walks them).
TTesterFormLinks TesterProgramLinks();
// The QM master-host options the tester form owns; nullptr before the form is made.
CQuelmMaster* ProgramQuelmMaster();

#pragma once

class CCounterLifeSpan;
class CModuleTimer;
class CPLCUserSettings;
class tManageXmtTestResultWtPLC;

// The module setup's owners that the variant program makes, as no window of its own holds them: the
// module-timer object (its switch "ActivateReadMcCycleTestTime" decides whether the machine cycle
// and test times come from DB98 or from DB1), the lifespan counters (made as the main window makes
// them: the saved counters, while activated, and the IMQ values go back to DB18 and DB19), the user
// PLC timers of DB50 and the timer block DB10 (its stored sealing time sent at once, as the main
// window's start does). Made once the forms exist, before the worker thread starts, they live until
// the process ends, after the main window and its PLC link, which ask them from the worker thread.
void MakeModuleSetupOwners();

// nullptr before MakeModuleSetupOwners.
CModuleTimer* ProgramModuleTimer();
CCounterLifeSpan* ProgramLifespanCounters();

// The module-timer switch as the worker thread and the PLC link read it: off before the object
// exists.
bool ReadCycleTimesFromDB98();

// The two tape switches of the module setup ("ActivateTapePocketIndexSignal",
// "ActivateTapeLogFeature" in HKEY_CURRENT_USER "Software\Kavron\Modules", each written false
// when missing) to the result hand-over thread, the pocket index signal also to DB52.DBX159.6,
// which is then written. Taken once, when the thread is made: a change takes effect at the next
// start.
void HandTapeSwitchesTo(tManageXmtTestResultWtPLC& thread, CPLCUserSettings& db52);

// The module setup window bound to the main window's objects, the tester form's owners of its
// feature switches, the module timer and the TCP tester links; also the lot start's two hooks
// that read the window. Once every form exists, after MakeModuleSetupOwners and BindStartLot.
void BindModuleSetup();

// What the main window's menu calls to open the module setup window: it shows, activates and
// reloads its values.
void ShowModuleSetup();

#pragma once

struct TManualModeLinks;
struct TPlcInitSteps;

// The machine data setup window's links (the main window's settings and PLC link, the lot
// start's tape block, the program's retest feature, the tester form's sorter, the module setup's
// tape-station modules), bound before the forms are made: the window sends its data as it is
// made.
void BindMachineDataSetup();

// What other windows reach of the machine data setup, once every form exists: the lot start's
// tape pages and sends; the manual mode's QA-sample requests; the soft PLC's first
// initialisation's tape settings, bin limit and tube bins.
void BindMachineDataSetupUsers();
void BindMachineDataSampling(TManualModeLinks& links);
void BindMachineDataInitSteps(TPlcInitSteps& steps);

#pragma once
#include "sequence/MainThreadHost.h"
#include "ui/main/PlcInitialisation.h"

// What the rest of the program reaches of the variant main window, bound in one place: the
// worker thread's machine-status report and lot start, the SECS/GEM link's lot state and status
// captions, the QA result window's Auto Run, the scanner window's closing test, and the main
// window's own posts to the error window.

// Before the forms are made: the SECS/GEM link's main-window hooks.
void BindMainWindow();
// Once every form exists: the hooks of the forms made after the main window, and its posts.
void FinishMainWindow();
// The worker thread's hooks that name the main window.
void BindMainWindowHost(TMainThreadHost& host);
// The main window's machine type; 0 before it exists.
int MainWindowMachineType();
// The soft PLC's first initialisation: the module setup's station flags, the manual mode
// window's station controls, the machine data setup's tape settings, bin limit and tube bins
// (app/MachineDataSetupBinding.cpp).
TPlcInitSteps VariantPlcInitSteps();

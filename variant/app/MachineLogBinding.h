#pragma once

// Gives the machine data log window whether a user is logged in and the trolley exchange the
// machine type, before the forms are made.
void BindMachineLogs();

// The machine type of the program's key, read once (1 and 2 have a side A and a side B).
int ProgramMachineType();

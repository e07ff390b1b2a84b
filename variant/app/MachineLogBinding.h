#pragma once

// Gives the machine data log window whether a user is logged in and the trolley exchange the
// machine type, before the forms are made.
void BindMachineLogs();
// The hand-over thread's index and transfer-in signals move the machine data log's unit records.
struct TExchangeLinks;
void BindMachineLogExchange(TExchangeLinks& l);

// The machine type of the program's key, read once (1 and 2 have a side A and a side B).
int ProgramMachineType();

#pragma once

// Gives the machine data log window whether a user is logged in and the trolley exchange the
// machine type, before the forms are made.
void BindMachineLogs();

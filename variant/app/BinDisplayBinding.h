#pragma once

// The bin display bound to the main window's PLC link, blocks and worker thread, the tester
// form's bin sorter and master-host options, the vision PC's link and the error history, and the
// lot start's new-lot reset of the high-yield map bound to it, once every form exists.
void BindBinDisplay();
// Before the forms are made: the machine type the bin display lays its pages out for.
void PrepareBinDisplay();

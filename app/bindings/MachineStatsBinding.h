#pragma once

class TfrmMachineStats;

// What the statistics window reads of the main window, the settings, the tester form's lot
// bookkeeping and host link, the PLC user settings, and where it posts its errors.
void BindMachineStatsPeers(TfrmMachineStats& window);

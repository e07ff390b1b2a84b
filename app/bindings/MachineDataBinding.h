#pragma once

// Binds the machine statistics to the windows that feed them, once every form exists: the error
// window's PLC errors go to the machine data, the main window's first showing gives it the machine
// identity and starts the statistics window's clock, which reads the PLC link's machine-stopped
// flag.
void BindMachineData();

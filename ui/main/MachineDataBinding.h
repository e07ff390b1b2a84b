#pragma once

// Binds the machine statistics to the windows that feed them, once every form exists: the error
// window's PLC errors go to the machine data, and the statistics window's clock starts with the
// PLC link's machine-stopped flag and the settings' machine identity.
void BindMachineData();

#pragma once

// The system setup window bound to the main window's objects (the PLC link, the settings), the
// lot start's tape block of DB51, the tester form's serial testers and flexible bin assignment
// and the scanner form's barcode processors. Once every form exists, after BindStartLot.
void BindSystemSetup();

class CBinBarcode;
// The system setup window's bin barcode, looked up at each use: its users work on the object the
// window holds then, never on one taken while the windows were still being made. None before the
// window or its object exist.
CBinBarcode* SystemSetupBinBarcode();

struct TSystemSetupFormLinks;
// The pages' own hooks (SystemSetupTcpBinding.cpp, SystemSetupDeviceBinding.cpp).
void BindSystemSetupTcp(TSystemSetupFormLinks& links);
void BindSystemSetupDevices(TSystemSetupFormLinks& links);

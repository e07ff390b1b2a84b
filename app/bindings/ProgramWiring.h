#pragma once
#include <memory>

class IBinDisplayPeers;
class IVarianceCountPeers;
class TfrmMainForm;
class TfrmScanner;
struct TMainFormDevices;
struct TMainThreadHost;

// What the forms reach of the running program, built here rather than by the forms: each form
// still makes and frees what it owns, and asks these for its peers at the moment it needs them.
// BindProgramWiring sets the forms' hooks to these; the program calls it before it makes the
// first form, and so do the test programs whose forms run in the program's wiring.
void BindProgramWiring();

// The main window's reach into the other windows (app/bindings/MainFormDevicesBinding.cpp).
TMainFormDevices ProgramDevices();
// What the machine cycle reaches besides itself (app/bindings/MainThreadBinding.cpp).
TMainThreadHost ProgramMainThreadHost(TfrmMainForm& main);
// The manual-mode window's entries of the device table, and its own links to the program, bound
// once every window exists (app/bindings/ManualModeBinding.cpp).
void BindManualModeDevices(TMainFormDevices& d);
void BindManualModeWindow();
// The bin display's and the count form's peers: the main window's objects (StationMain()) and
// the tester form's bin model (frmTester), each looked up at the call.
std::unique_ptr<IBinDisplayPeers> ProgramBinDisplayPeers();
std::unique_ptr<IVarianceCountPeers> MakeProgramVarianceCountPeers();
// Whether a form's peers are these (not the "no peers" stand-in of a form made unwired).
bool IsProgramPeers(const IBinDisplayPeers& peers);
bool IsProgramPeers(const IVarianceCountPeers& peers);

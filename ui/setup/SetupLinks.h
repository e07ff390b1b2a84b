#pragma once
// What the setup dialogs reach of the main window: its settings object and message table, each
// looked up at the call (the dialogs are made before, and tested without, a main window).
class CStringTable;
class TGlobalVariable;

namespace setup {

// The main window's settings; nullptr before it has them.
TGlobalVariable* Settings();
// The main window's message table, else one of the dialogs' own.
const CStringTable& Messages();

}  // namespace setup

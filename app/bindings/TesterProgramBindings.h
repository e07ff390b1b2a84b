#pragma once

class TfrmTester;

// Binds the tester form's QM-host bindings (TTesterQMBindings) to what the running program has:
// the main window's machine type and tape panels, the host file link's sides (their datalog and
// protocol files, the lot start window's host lot start) and its online log, the tester form's
// own port purges and the detape window's records. The program calls it once
// every form exists; each binding looks its window up at the call, so a window that is gone
// answers as unbound.
//
// Still unbound, because what they call has no behaviour yet: the lot start's remote lot
// functions (RemotePreRunBeginLot, RemoteNewLot, RemoteReRegisterChipType), the re-assignment
// windows (OpenReassignment), the lot's test mode text,
// the lot start's barcode scan option, the scanner form's accepted reel labels, the detapers'
// running-ID records and quantities.
void BindTesterProgramLinks(TfrmTester& form);

#pragma once

class TfrmLotCombine;
class TfrmTester;

// Binds the lot windows created after the tester form to it (frmLotCombine, frmFlexiBin, where
// they exist). The program calls it once every form exists; the tester form must outlive them.
void BindLotWindows(TfrmTester& tester);

// Binds the QM lot dialog to the tester form's reel datalog and acknowledgement flags, its lot
// model, DB52 and the PLC link of the main window. The program calls it once every form exists;
// both must outlive the dialog's use.
void BindLotCombine(TfrmLotCombine& dialog, TfrmTester& tester);

#pragma once
#include "platform/rtl/Types.h"

#include <vector>

// A live form written as its design table, for tests (compare a form with its design) and for
// people (the start writes every form's table under a test hook).
//
// One line for the form, then one per control, parents before their children, each in the order
// it was placed, then the form's other components:
//
//     TfrmMachineModeSelection frmMachineModeSelection "Machine Mode Selection" 477,208 462x280
//     border=bsSizeable icons=biSystemMenu font="MS Sans Serif",-11 hidden TLabel Label1 in
//     frmMachineModeSelection 56,24 357x37 "Machine Running Mode" font="MS Sans Serif",-33,bold
//     TButton btnSort in frmMachineModeSelection 48,96 153x121 "Sort" font="MS Sans Serif",-33
//     tab=0 TTimer sysMasterTimer
//
// Kinds are the class names (from the type, so every class shows without being registered). A
// hint is written when there is one, a font when the control has its own (ParentFont off), the
// tab order where Tab stops, "hidden" and "disabled" when the control is so.
namespace vcl {

class TForm;

std::vector<AnsiString> FormTable(const TForm& form);
// The lines joined, each ending in a line feed.
AnsiString DumpForm(const TForm& form);

}  // namespace vcl

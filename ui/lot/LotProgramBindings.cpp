#include "ui/lot/LotProgramBindings.h"

#include "core/GlobalVariable.h"
#include "ui/main/MainForm.h"

void BindLotProgramLinks()
{
    // Without it every station reads as not in use: the reel setup refuses each one ("Tape1 Not
    // Activated !") and the next save of the DEFAULT group writes them all off.
    if (frmMainForm && frmMainForm->GlobalVar) frmMainForm->GlobalVar->LoadTapeStationActivation();
}

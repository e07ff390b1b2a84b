// The test-program choice of the new-lot dialog, the same in both builds.
#include "model/CreateNewLot.h"

#include "core/StringTable.h"
#include "platform/vcl/Dialogs.h"

void TfrmCreateNewLot::rgTestProgramClick(vcl::TObject*)
{
    // Inside OK's boxes the choice stays the one checked: its change would clear the chip-type
    // filter the lot is handed over with.
    if (confirmation_.Running()) {
        if (rgTestProgram->ItemIndex() != confirmedProgram_)
            rgTestProgram->setItemIndex(confirmedProgram_);
        return;
    }
    if (rgTestProgram->ItemIndex() != 0 && Links.DualLotRunning && Links.DualLotRunning()) {
        vcl::Dialogs::MessageBox(CStringTable().GetMsgSameTestProgramBothSides(),
                                 "Create DualLot - Must Use Same Test Program", vcl::MB_OK);
        rgTestProgram->setItemIndex(0);
        rgTestProgram->SetFocus();
        return;
    }
    const bool fresh = rgTestProgram->ItemIndex() == 1;
    editChiptypeFilter->setReadOnly(!fresh);
    if (fresh) editChiptypeFilter->setText("");
}

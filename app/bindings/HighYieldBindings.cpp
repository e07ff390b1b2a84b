/*
 * Lets the lot start reset the bin display's high-yield mapping, checking at each call that the
 * high-yield block exists and is activated.
 */
#include "app/bindings/HighYieldBindings.h"

#include "plc/PLCHYBDB.h"
#include "station/Station.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/lot/StartLot.h"

void BindHighYieldMapping(TfrmStartLot& form)
{
    form.Steps.ResetHighYieldMap = [] {
        const CPLCHYBDB* hyb = StationMain() ? StationMain()->PLCHYBDB.get() : nullptr;
        if (hyb && hyb->Activated && frmDisplayBinsQty)
            frmDisplayBinsQty->ResetHighYieldBinMapping();
    };
}

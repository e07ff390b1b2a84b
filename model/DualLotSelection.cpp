#include "model/DualLotSelection.h"

#include "platform/vcl/Design.h"

TfrmDualLotSelection* frmDualLotSelection = nullptr;

TfrmDualLotSelection::TfrmDualLotSelection(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmDualLotSelection").Caption("Lot Selection (Twin M/C Only)"));
}

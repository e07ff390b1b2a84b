#include "model/DualLotSelection.h"

TfrmDualLotSelection* frmDualLotSelection = nullptr;

TfrmDualLotSelection::TfrmDualLotSelection(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmDualLotSelection");
    setCaption("Lot Selection (Twin M/C Only)");
}

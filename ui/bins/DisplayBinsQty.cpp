#include "ui/bins/DisplayBinsQty.h"

TfrmDisplayBinsQty* frmDisplayBinsQty = nullptr;

TfrmDisplayBinsQty::TfrmDisplayBinsQty(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmDisplayBinsQty");
    setCaption("Machine Binning Information");
}

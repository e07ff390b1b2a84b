#include "ui/bins/DisplayBinsQty.h"

#include "platform/vcl/Design.h"

TfrmDisplayBinsQty* frmDisplayBinsQty = nullptr;

TfrmDisplayBinsQty::TfrmDisplayBinsQty(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmDisplayBinsQty").Caption("Machine Binning Information"));
}

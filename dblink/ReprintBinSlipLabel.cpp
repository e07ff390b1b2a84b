#include "dblink/ReprintBinSlipLabel.h"

#include "platform/vcl/Design.h"

TfrmReprintBinSlipLabel* frmReprintBinSlipLabel = nullptr;

TfrmReprintBinSlipLabel::TfrmReprintBinSlipLabel(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmReprintBinSlipLabel").Caption("Reprint Bin Slip Label"));
}

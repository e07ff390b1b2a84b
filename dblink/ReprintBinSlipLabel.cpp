#include "dblink/ReprintBinSlipLabel.h"

TfrmReprintBinSlipLabel* frmReprintBinSlipLabel = nullptr;

TfrmReprintBinSlipLabel::TfrmReprintBinSlipLabel(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmReprintBinSlipLabel");
    setCaption("Reprint Bin Slip Label");
}

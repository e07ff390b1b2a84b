#include "dblink/BinSlipBinMapping.h"

#include "platform/vcl/Design.h"

TfrmBinSlipBinMapping* frmBinSlipBinMapping = nullptr;

TfrmBinSlipBinMapping::TfrmBinSlipBinMapping(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmBinSlipBinMapping").Caption("Bin Slip Bin Mapping"));
}

#include "dblink/BinSlipBinMapping.h"

TfrmBinSlipBinMapping* frmBinSlipBinMapping = nullptr;

TfrmBinSlipBinMapping::TfrmBinSlipBinMapping(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmBinSlipBinMapping");
    setCaption("Bin Slip Bin Mapping");
}

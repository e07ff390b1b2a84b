#include "ui/setup/OtherRejectBinMapQM.h"

TfrmOtherRejectBinMapQM* frmOtherRejectBinMapQM = nullptr;

TfrmOtherRejectBinMapQM::TfrmOtherRejectBinMapQM(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmOtherRejectBinMapQM");
    setCaption("Other Reject Bin Map");
}

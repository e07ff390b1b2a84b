#include "ui/setup/OtherRejectBinMapQM.h"

#include "platform/vcl/Design.h"

TfrmOtherRejectBinMapQM* frmOtherRejectBinMapQM = nullptr;

TfrmOtherRejectBinMapQM::TfrmOtherRejectBinMapQM(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmOtherRejectBinMapQM").Caption("Other Reject Bin Map"));
}

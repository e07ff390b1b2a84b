#include "ui/setup/VisionRejectBinMap.h"

#include "platform/vcl/Design.h"

TfrmVisionRejectBinMap* frmVisionRejectBinMap = nullptr;

TfrmVisionRejectBinMap::TfrmVisionRejectBinMap(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmVisionRejectBinMap").Caption("Vision Reject Bin Map"));
}

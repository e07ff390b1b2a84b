#include "ui/setup/VisionRejectBinMap.h"

TfrmVisionRejectBinMap* frmVisionRejectBinMap = nullptr;

TfrmVisionRejectBinMap::TfrmVisionRejectBinMap(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmVisionRejectBinMap");
    setCaption("Vision Reject Bin Map");
}

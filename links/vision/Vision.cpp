#include "links/vision/Vision.h"

TfrmVision* frmVision = nullptr;

TfrmVision::TfrmVision(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmVision");
    setCaption("Vision Diagnostic");
}

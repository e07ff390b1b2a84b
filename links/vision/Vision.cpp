#include "links/vision/Vision.h"

#include "platform/vcl/Design.h"

TfrmVision* frmVision = nullptr;

TfrmVision::TfrmVision(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmVision").Caption("Vision Diagnostic"));
}

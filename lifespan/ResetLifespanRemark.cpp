#include "lifespan/ResetLifespanRemark.h"

#include "platform/vcl/Design.h"

TfrmResetLifespanRemark* frmResetLifespanRemark = nullptr;

TfrmResetLifespanRemark::TfrmResetLifespanRemark(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmResetLifespanRemark").Caption("Reset Lifespan Counter"));
}

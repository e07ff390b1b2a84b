#include "reports/VarianceCount.h"

#include "platform/vcl/Design.h"

TTfrmVarianceCount* TfrmVarianceCount = nullptr;

TTfrmVarianceCount::TTfrmVarianceCount(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("TfrmVarianceCount").Caption("Input and Output Count"));
}

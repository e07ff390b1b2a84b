#include "ui/lot/LimitSetting.h"

#include "platform/vcl/Design.h"

TfrmLimitSetting* frmLimitSetting = nullptr;

TfrmLimitSetting::TfrmLimitSetting(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmLimitSetting").Caption("Alert Limit"));
}

#include "ui/lot/LimitSetting.h"

TfrmLimitSetting* frmLimitSetting = nullptr;

TfrmLimitSetting::TfrmLimitSetting(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmLimitSetting");
    setCaption("Alert Limit");
}

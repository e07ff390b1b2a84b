#include "ui/lot/ViewBinSetting.h"

#include "platform/vcl/Design.h"

TfrmViewBinSetting* frmViewBinSetting = nullptr;

TfrmViewBinSetting::TfrmViewBinSetting(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmViewBinSetting").Caption("Sub-chip Type Directory"));
}

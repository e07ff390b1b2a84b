#include "ui/lot/ViewBinSetting.h"

TfrmViewBinSetting* frmViewBinSetting = nullptr;

TfrmViewBinSetting::TfrmViewBinSetting(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmViewBinSetting");
    setCaption("Sub-chip Type Directory");
}

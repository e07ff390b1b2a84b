#include "ui/setup/PLCUserSettings.h"

#include "platform/vcl/Design.h"

TfrmPLCUserSettings* frmPLCUserSettings = nullptr;

TfrmPLCUserSettings::TfrmPLCUserSettings(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmPLCUserSettings").Caption("PLC User Settings"));
}

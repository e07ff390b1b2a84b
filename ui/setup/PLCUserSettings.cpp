#include "ui/setup/PLCUserSettings.h"

TfrmPLCUserSettings* frmPLCUserSettings = nullptr;

TfrmPLCUserSettings::TfrmPLCUserSettings(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmPLCUserSettings");
    setCaption("PLC User Settings");
}

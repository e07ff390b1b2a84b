#include "ui/setup/ApplicationAccessLevel.h"

TfrmApplicationAccessLevel* frmApplicationAccessLevel = nullptr;

TfrmApplicationAccessLevel::TfrmApplicationAccessLevel(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmApplicationAccessLevel");
    setCaption("Application Access Level Setup");
}
